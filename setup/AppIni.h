// The setup side of APP.ini in the data folder: the channel mark and the "active" handshake.
#pragma once

#include "UserToken.h"

#include <string>

class CAppIni {
public:
    // user gives the signed-in user's token, with which a missing APP.ini is made.
    explicit CAppIni(const std::wstring& dataFolder, UserTokenSource user = GetSignedInUserToken);

    [[nodiscard]] const std::wstring& GetPath() const { return m_path; }

    // Before a download: marks the channel when none is set yet and resets "active" to "0".
    // False, writing nothing, when the data folder or APP.ini is a link or APP.ini has another
    // name: this program runs as administrator, and the folder is the user's.
    bool PrepareInstall() const;
    // True once the full setup has written "1" to Install/active.
    [[nodiscard]] bool IsSetupActive() const;

    // Values of section "Install", read into 260 characters with the default "error" (also when
    // APP.ini is refused as above or is over 1 MiB). Read and written as the profile functions
    // do, through the handle of the file checked: nothing above the data folder can lead them
    // to another file meanwhile.
    [[nodiscard]] std::wstring ReadInstallValue(const std::wstring& key) const;
    bool WriteInstallValue(const std::wstring& key, const std::wstring& value) const;

private:
    std::wstring m_folder;
    std::wstring m_path;
    UserTokenSource m_user;
};
