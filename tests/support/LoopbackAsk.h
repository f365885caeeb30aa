#pragma once
// Test helper: a word to a test's loopback HTTP server (not a download) and its short answer.

#include <windows.h>
#include <wininet.h>

#include <string>

// The answer of the server on 127.0.0.1:port to a GET of path, at most 64 bytes; empty when it
// gave none.
inline std::string AskLoopback(const std::wstring& port, const std::wstring& path)
{
    const HINTERNET session = InternetOpenW(L"zv-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session)
        return std::string();
    const std::wstring url = L"http://127.0.0.1:" + port + path;
    std::string answer;
    const HINTERNET request = InternetOpenUrlW(session, url.c_str(), nullptr, 0,
                                               INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI, 0);
    if (request) {
        char chunk[64];
        DWORD read = 0;
        while (InternetReadFile(request, chunk, sizeof(chunk), &read) && read > 0 && answer.size() < 64)
            answer.append(chunk, read);
        InternetCloseHandle(request);
    }
    InternetCloseHandle(session);
    return answer;
}
