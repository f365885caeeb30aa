// Folders only the system and the administrators may write: the rule on a security descriptor.
#pragma once

#include <windows.h>

namespace ZvTrust {

// Where the callers' folders differ. Each program names the one its folder needs; neither is a
// looser form of the other.
struct AdminOnlyRule {
    // The DACL must be protected, nothing inherited: a folder made where every user may make
    // folders would otherwise take in what that parent grants them.
    bool protectedDacl = false;
    // NT SERVICE\TrustedInstaller, which owns the system's own program folders, counts with the
    // system and the administrators.
    bool trustedInstaller = false;
};

// A folder a program makes for itself in a folder every user may write (the common
// application-data folder, the temporary folder): protected, and owned by the system or the
// administrators, as it was made.
inline constexpr AdminOnlyRule kProtectedFolderRule{true, false};
// A program's folder under Program Files or the system's own: what Program Files passes on is
// judged entry by entry like the rest.
inline constexpr AdminOnlyRule kProgramFolderRule{false, true};

// True when the owner is the system or the administrators (or TrustedInstaller, as the rule
// says), the DACL is protected where the rule asks for it, and no entry of the DACL that reaches
// the object, or is passed on to what is made in it, grants anyone else a right that changes what
// it holds or who may (write, add a file or a folder, delete a child, write the DACL, take
// ownership, and the like). "Creator owner" and "owner rights" stand for the owner. A denial is
// not counted on to take a grant away. No DACL, a null one, or an entry that cannot be read: false.
[[nodiscard]] bool IsAdminOnlyDescriptor(PSECURITY_DESCRIPTOR security, const AdminOnlyRule& rule);

// Whether this process runs under Wine.
[[nodiscard]] bool IsWine();

// The descriptor of the object held by handle (opened with READ_CONTROL), read through that handle
// and judged as above. Wine keeps no owner or DACL of its own: it reads one back from the Unix
// mode, with the process's user as the owner, and never marks it protected. Read so (wine true),
// the process's user stands in for the administrators and no protection is asked for; what can be
// told there is whether the mode lets anyone else write.
[[nodiscard]] bool IsAdminOnlyHeld(HANDLE handle, const AdminOnlyRule& rule, bool wine);

} // namespace ZvTrust
