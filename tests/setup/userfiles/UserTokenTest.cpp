#include "UserFilesTestSupport.h"
#include "userfiles/UserToken.h"

#include <gtest/gtest.h>

namespace {

TOKEN_ELEVATION_TYPE ElevationOf(HANDLE token)
{
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    GetTokenInformation(token, TokenElevationType, &type, sizeof(type), &size);
    return type;
}

} // namespace

// The shell stands in for the user only when it runs unelevated: a user who started an elevated
// shell would otherwise have the administrators' rights lent to the user's folders. Every process
// under Wine is elevated, so this process's own token is such a shell's.
TEST(UserToken, AnElevatedShellIsNotTakenAsTheUser)
{
    HANDLE own = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own));
    ASSERT_EQ(ElevationOf(own), TokenElevationTypeFull) << "not an elevated token";
    HANDLE taken = UnelevatedShellToken(own, own);
    EXPECT_EQ(taken, nullptr) << "an elevated shell of the same user taken";
    if (taken != nullptr)
        CloseHandle(taken);
    // The linked, unelevated token is the same user's, but good for identification only.
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    if (GetTokenInformation(own, TokenLinkedToken, &linked, sizeof(linked), &size) && linked.LinkedToken != nullptr) {
        EXPECT_NE(ElevationOf(linked.LinkedToken), TokenElevationTypeFull);
        taken = UnelevatedShellToken(linked.LinkedToken, own);
        EXPECT_EQ(taken, nullptr) << "an identification token raised";
        if (taken != nullptr)
            CloseHandle(taken);
        CloseHandle(linked.LinkedToken);
    }
    CloseHandle(own);
}

// A scope as the user opened inside another one leaves the thread as the outer scope had it;
// only the outer one's end makes it the administrator again.
TEST(UserToken, AnInnerScopeAsTheUserGivesTheOuterOneItsTokenBack)
{
    ASSERT_FALSE(ThreadImpersonates());
    {
        const CAsSignedInUser outer(ImpersonationToken);
        ASSERT_TRUE(outer.IsActive());
        {
            const CAsSignedInUser inner(ImpersonationToken);
            ASSERT_TRUE(inner.IsActive());
            EXPECT_TRUE(ThreadImpersonates());
        }
        EXPECT_TRUE(ThreadImpersonates()) << "the outer scope goes on as the administrator";
        {
            const CAsSignedInUser checkedOnly(IdentificationToken);
            EXPECT_TRUE(checkedOnly.IsActive());
        }
        EXPECT_TRUE(ThreadImpersonates()) << "a checking scope ended the outer one's";
    }
    EXPECT_FALSE(ThreadImpersonates());
}
