// A file in one of the signed-in user's folders, held through that folder's handle and written
// only as that user could.
#pragma once

#include "userfiles/PlainPath.h"
#include "userfiles/UserToken.h"

#include <windows.h>

#include <functional>
#include <string>

// Called while the file is held, before it is read: tests change there what the names lead to.
using HeldHook = std::function<void()>;

// The folder is held by its own name and the file opened through the folder's handle: the bytes
// read and written are the checked file's, whatever happens to the folders above meanwhile.
class CHeldUserFile {
public:
    // A larger file is not ours: never read, and never written that large.
    static constexpr LONGLONG kMaxSize = 1 << 20;

    // Holds folder\name. user null: for reading only. Otherwise for writing as user, who must be
    // active: with no token for the user nothing is held. A missing file is made, empty, only
    // where the user may make it, and an existing one held only where the user may write it.
    CHeldUserFile(const std::wstring& folder, const std::wstring& name, const CAsSignedInUser* user,
                  const HeldHook& onHeld = nullptr);
    CHeldUserFile(const CHeldUserFile&) = delete;
    CHeldUserFile& operator=(const CHeldUserFile&) = delete;

    [[nodiscard]] bool IsHeld() const { return m_result == CPlainPathHold::Result::kHeld; }
    // The file's bytes; false when it cannot be read whole or is over kMaxSize.
    [[nodiscard]] bool Read(std::string* bytes) const;
    // Replaces the whole content; false, writing nothing, past kMaxSize.
    [[nodiscard]] bool Write(const std::string& bytes) const;
    // Adds bytes at the file's end in one write, however large the file: what other writers add
    // at once never lands inside them.
    [[nodiscard]] bool Append(const std::string& bytes) const;

private:
    CPlainPathHold m_folder;
    CPlainPathHold m_file;
    CPlainPathHold::Result m_result = CPlainPathHold::Result::kRefused;
};
