// Reads and writes INI files through the Windows profile functions, for the uninstaller's
// differential test. Usage: profile_oracle REQUESTS ANSWERS. Each request line (UTF-8, fields
// separated by tabs) is answered by one line, in order:
//   R path section name        -> the value as hex UTF-16 units ("*" when missing), a tab, and
//                                 GetPrivateProfileIntW's number (default 0)
//   W path section name value  -> "ok", or "fail" and the error code
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::wstring widen(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    for (;;) {
        const size_t tab = line.find('\t', begin);
        parts.push_back(line.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin));
        if (tab == std::string::npos)
            return parts;
        begin = tab + 1;
    }
}

// A default no file holds, to tell a missing entry from an empty one.
const wchar_t kMissing[] = L"\x0001missing\x0001";

std::string read(const std::vector<std::string> &request)
{
    const std::wstring path = widen(request[1]);
    const std::wstring section = widen(request[2]);
    const std::wstring name = widen(request[3]);
    std::vector<wchar_t> buffer(4096);
    const DWORD length = GetPrivateProfileStringW(section.c_str(), name.c_str(), kMissing, buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), path.c_str());
    std::string answer;
    const std::wstring value(buffer.data(), length);
    if (value == kMissing) {
        answer = "*";
    } else {
        char unit[8];
        for (const wchar_t c : value) {
            std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c));
            answer += unit;
        }
    }
    const int number = static_cast<int>(GetPrivateProfileIntW(section.c_str(), name.c_str(), 0, path.c_str()));
    return answer + "\t" + std::to_string(number);
}

std::string write(const std::vector<std::string> &request)
{
    const std::wstring path = widen(request[1]);
    if (WritePrivateProfileStringW(widen(request[2]).c_str(), widen(request[3]).c_str(),
                                   widen(request[4]).c_str(), path.c_str()))
        return "ok";
    return "fail " + std::to_string(GetLastError());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: profile_oracle REQUESTS ANSWERS\n");
        return 2;
    }
    std::ifstream requests(argv[1], std::ios::binary);
    std::ofstream answers(argv[2], std::ios::binary);
    if (!requests || !answers) {
        std::fprintf(stderr, "profile_oracle: cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    std::string line;
    while (std::getline(requests, line)) {
        const std::vector<std::string> request = fields(line);
        if (request[0] == "R" && request.size() == 4)
            answers << read(request) << "\n";
        else if (request[0] == "W" && request.size() == 5)
            answers << write(request) << "\n";
        else
            answers << "bad request\n";
    }
    return answers ? 0 : 1;
}
