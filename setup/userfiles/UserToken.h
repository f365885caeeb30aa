// The signed-in user's own, unelevated token, for making what lives in the user's folders with
// that user's rights and no more.
#pragma once

#include <windows.h>

#include <functional>

// Gives the user's token: true with *token null when the process is that user already (not an
// elevated administrator with a linked token), true with a token the caller closes, false when
// an elevated process cannot have the user's token.
using UserTokenSource = std::function<bool(HANDLE* token)>;

// The linked token of an elevated process (Windows gives it for identification only without the
// TCB privilege), or the token of the shell the same user runs unelevated when there is one.
[[nodiscard]] bool GetSignedInUserToken(HANDLE* token);
// An impersonation token of shell's user (shell: the shell process's token, own: this
// process's), the caller closes it; null unless that is own's user and the shell runs
// unelevated: an elevated shell's token carries the administrators' rights.
[[nodiscard]] HANDLE UnelevatedShellToken(HANDLE shell, HANDLE own);

// Makes and writes things in the user's folders as the signed-in user: the thread impersonates
// the token for the life of this object, so that the system applies the user's rights; a token
// good for identification only is asked instead, through AccessCheck, before each thing is made
// or written.
class CAsSignedInUser {
public:
    explicit CAsSignedInUser(const UserTokenSource& source);
    ~CAsSignedInUser();
    CAsSignedInUser(const CAsSignedInUser&) = delete;
    CAsSignedInUser& operator=(const CAsSignedInUser&) = delete;

    // False when the user's token could not be had or taken on: make nothing then.
    [[nodiscard]] bool IsActive() const { return m_active; }
    // Whether the user may add a folder (or a file) inside the folder held by folder (opened with
    // READ_CONTROL). True when the thread impersonates the user or the process is the user: the
    // system checks then.
    [[nodiscard]] bool MayMakeIn(HANDLE folder, bool file) const;
    // Whether the user may write the file held by file (opened with READ_CONTROL), as a handle
    // opened with GENERIC_WRITE writes it. True when the thread impersonates the user or the
    // process is the user: the system checked the open then.
    [[nodiscard]] bool MayWrite(HANDLE file) const;

private:
    [[nodiscard]] bool Allows(HANDLE object, ACCESS_MASK access) const;

    bool m_active = false;
    bool m_impersonating = false;
    // The token the thread had before, put back at the end: a scope inside another one leaves the
    // thread as the outer one had it, not as the administrator.
    HANDLE m_before = nullptr;
    HANDLE m_checkToken = nullptr;
};
