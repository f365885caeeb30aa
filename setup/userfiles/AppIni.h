// The setup side of APP.ini in the data folder: the channel mark and the "active" handshake.
#pragma once

#include "userfiles/HeldUserFile.h"
#include "userfiles/UserToken.h"

#include <functional>
#include <string>

class CProfileText;

class CAppIni {
public:
    // user gives the signed-in user's token, as whom APP.ini is made and written.
    explicit CAppIni(const std::wstring& dataFolder, UserTokenSource user = GetSignedInUserToken,
                     HeldHook onHeld = nullptr);

    [[nodiscard]] const std::wstring& GetPath() const { return m_path; }

    // Before a download: marks the channel when none is set yet and resets "active" to "0".
    // False, writing nothing, when the data folder or APP.ini is a link or APP.ini has another
    // name, when the user's token cannot be had, or when the user could not make or write
    // APP.ini: this program runs as administrator, and the folder is the user's.
    bool PrepareInstall() const;
    // True once the full setup has written "1" to Install/active.
    [[nodiscard]] bool IsSetupActive() const;

    // Values of section "Install", read into 260 characters with the default "error" (also when
    // APP.ini is refused as above or is over 1 MiB). Read and written as the profile functions
    // do, through the handle of the file checked: nothing above the data folder can lead them
    // to another file meanwhile. A write that would take the file past 1 MiB is not made.
    [[nodiscard]] std::wstring ReadInstallValue(const std::wstring& key) const;
    bool WriteInstallValue(const std::wstring& key, const std::wstring& value) const;

private:
    // Reads APP.ini as the signed-in user, lets change set its values and writes it back whole.
    bool Change(const std::function<void(CProfileText&)>& change) const;

    std::wstring m_folder;
    std::wstring m_path;
    UserTokenSource m_user;
    HeldHook m_onHeld;
};
