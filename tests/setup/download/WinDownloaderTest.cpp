#include "../../support/LoopbackAsk.h"
#include "TestFolder.h"
#include "download/SetupHandOff.h"
#include "download/WinDownloader.h"
#include "userfiles/AppIni.h"
#include "userfiles/DataFolder.h"
#include "util/InstallOptions.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::wstring kQuery = L"/openapi/download?ch=10009&app=50001";

struct Status {
    int code;
    double value;
    DWORD tick;
    DWORD thread;
    std::wstring threadName;
};

std::wstring ThreadName(HANDLE thread)
{
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    for (const wchar_t* module : {L"kernel32.dll", L"kernelbase.dll"}) {
        HMODULE loaded = GetModuleHandleW(module);
        FARPROC found = loaded ? GetProcAddress(loaded, "GetThreadDescription") : nullptr;
        if (!found)
            continue;
        PWSTR name = nullptr;
        std::wstring result;
        if (SUCCEEDED(reinterpret_cast<GetDescription>(reinterpret_cast<void*>(found))(thread, &name)) && name) {
            result = name;
            LocalFree(name);
        }
        return result;
    }
    return L"<unsupported>";
}

std::wstring CurrentThreadName()
{
    return ThreadName(GetCurrentThread());
}

// The download's threads (each run's worker and each attempt's transfer thread) that run now.
// Held open, so that no thread made later can take one of their ids.
class CDownloadThreads {
public:
    CDownloadThreads()
    {
        if (CurrentThreadName() == L"<unsupported>")
            return; // no names to tell the download's threads by
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return;
        THREADENTRY32 entry = {};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId())
                continue;
            const HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
            if (!thread)
                continue;
            if (ThreadName(thread) == L"ABDEF" && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
                m_ids.push_back(entry.th32ThreadID);
                m_threads.push_back(thread);
            } else {
                CloseHandle(thread);
            }
        }
        CloseHandle(snapshot);
        m_taken = true;
    }
    ~CDownloadThreads()
    {
        for (HANDLE thread : m_threads)
            CloseHandle(thread);
    }
    CDownloadThreads(const CDownloadThreads&) = delete;
    CDownloadThreads& operator=(const CDownloadThreads&) = delete;

    // Waits until every download thread made after this was taken has ended: from then on nothing
    // of those downloads can write or report. False when one runs on past timeoutMs.
    [[nodiscard]] bool WaitForTheNewOnesToEnd(DWORD timeoutMs) const
    {
        if (!m_taken)
            return false;
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        for (;;) {
            const CDownloadThreads now;
            if (!now.m_taken)
                return false;
            HANDLE running = nullptr;
            for (size_t i = 0; i < now.m_ids.size() && !running; ++i) {
                if (std::find(m_ids.begin(), m_ids.end(), now.m_ids[i]) == m_ids.end())
                    running = now.m_threads[i];
            }
            if (!running)
                return true;
            const ULONGLONG tick = GetTickCount64();
            if (tick >= end || WaitForSingleObject(running, static_cast<DWORD>(end - tick)) != WAIT_OBJECT_0)
                return false;
        }
    }

private:
    std::vector<DWORD> m_ids;
    std::vector<HANDLE> m_threads;
    bool m_taken = false;
};

// Collects the statuses that arrive on the worker thread.
class CStatusLog {
public:
    CStatusLog() = default;
    CStatusLog(const CStatusLog&) = delete;
    CStatusLog& operator=(const CStatusLog&) = delete;

    DownloadStatusCallback Callback()
    {
        return [this](int code, double value) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_statuses.push_back({code, value, GetTickCount(), GetCurrentThreadId(), CurrentThreadName()});
            if (code == kDownloadDone || code == kDownloadFailed) {
                ++m_ends;
                // The run's own thread reports its end: once that thread is gone, nothing of the
                // run can report any more.
                HANDLE reporter = nullptr;
                if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &reporter,
                                    SYNCHRONIZE, FALSE, 0))
                    m_reporters.push_back(reporter);
            }
            m_changed.notify_all();
        };
    }

    ~CStatusLog()
    {
        for (HANDLE reporter : m_reporters)
            CloseHandle(reporter);
    }

    // Waits for the count-th end of a run, then for the thread that reported it to end, so that a
    // status that should not come would be in the log. The longest run here (three stalls of 1.5 s
    // and three pauses) ends in some 8 s; ten times that is a hang.
    bool WaitForEnds(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool ended = m_changed.wait_for(lock, std::chrono::seconds(90), [&] { return m_ends >= count; });
        if (!ended || m_reporters.size() < static_cast<size_t>(count))
            return false;
        const HANDLE reporter = m_reporters[count - 1];
        lock.unlock();
        return WaitForSingleObject(reporter, 30000) == WAIT_OBJECT_0;
    }

    std::vector<Status> Statuses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statuses;
    }

    std::vector<int> Codes()
    {
        std::vector<int> codes;
        for (const Status& s : Statuses()) {
            if (codes.empty() || s.code != kDownloadProgress || codes.back() != kDownloadProgress)
                codes.push_back(s.code); // runs of progress collapse into one
        }
        return codes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Status> m_statuses;
    std::vector<HANDLE> m_reporters; // the threads that reported each end
    int m_ends = 0;
};

std::wstring Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::wstring(value, value + std::strlen(value)) : std::wstring();
}

// The key the test run signed its payloads with.
std::vector<ZvTrust::SignerKey> Signers()
{
    return ZvTrust::ParseSignerKeys(Env("ZV_TEST_SIGNER"));
}

// The test key with its last byte changed: a pin compared on a prefix would take it.
std::vector<ZvTrust::SignerKey> NearlyTheSigners()
{
    std::vector<ZvTrust::SignerKey> keys = Signers();
    for (ZvTrust::SignerKey& key : keys)
        key.back() ^= 0x01;
    return keys;
}

std::wstring HttpUrl(const std::wstring& prefix)
{
    return L"http://127.0.0.1:" + Env("ZV_TEST_HTTP_PORT") + prefix + kQuery;
}

// Number of requests the server logged for path (its request line without "GET ").
int RequestCount(const std::wstring& path)
{
    std::ifstream log(Env("ZV_TEST_REQUEST_LOG").c_str());
    const std::string wanted = "GET " + std::string(path.begin(), path.end());
    int count = 0;
    for (std::string line; std::getline(log, line);)
        count += line == wanted ? 1 : 0;
    return count;
}

// The host's answer to a request for path, which tells it something (not a download); empty when
// it gave none.
std::string AskHost(const std::wstring& path)
{
    return AskLoopback(Env("ZV_TEST_HTTP_PORT"), path);
}

// Asks the host for path when the scope ends, whichever way a row leaves it: for an answer the
// host keeps up until the row has judged what it needed.
class CAskHostAtEnd {
public:
    explicit CAskHostAtEnd(std::wstring path) : m_path(std::move(path)) {}
    ~CAskHostAtEnd() { (void)AskHost(m_path); }
    CAskHostAtEnd(const CAskHostAtEnd&) = delete;
    CAskHostAtEnd& operator=(const CAskHostAtEnd&) = delete;

private:
    std::wstring m_path;
};

std::vector<char> ReadWholeFile(const std::wstring& path)
{
    std::vector<char> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.insert(bytes.end(), chunk, chunk + read);
    CloseHandle(file);
    return bytes;
}

// The server's payload: the full setup with data after its sections, signed with the test key.
bool IsPayload(const std::vector<char>& bytes)
{
    const std::vector<char> payload = ReadWholeFile(Env("ZV_TEST_PAYLOAD"));
    return !payload.empty() && bytes == payload;
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ExpectOneCompleteRun(CStatusLog& log, int end)
{
    const std::vector<Status> statuses = log.Statuses();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.front().code, kDownloadStarted);
    EXPECT_EQ(statuses.front().value, 1);
    EXPECT_EQ(statuses.back().code, end);
    for (size_t i = 1; i + 1 < statuses.size(); ++i) {
        EXPECT_EQ(statuses[i].code, kDownloadProgress);
        EXPECT_GE(statuses[i].value, 0.0);
        EXPECT_LE(statuses[i].value, 1.0);
    }
}

class WinDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Env("ZV_TEST_HTTP_PORT").empty())
            GTEST_SKIP() << "no test server (run through run_download_test.sh)";
    }

    // One run from the path below prefix ends done, with the payload, after that many requests.
    static void ExpectPayloadDoneAfter(const std::wstring& prefix, int requests)
    {
        CTestFolder data(L"dl-payload");
        const std::wstring target = MakeDownloadTarget(data.Path());
        CStatusLog log;
        CWinDownloader downloader(log.Callback(), HttpUrl(prefix), target, Signers());
        ASSERT_TRUE(downloader.Start());
        ASSERT_TRUE(log.WaitForEnds(1));
        ExpectOneCompleteRun(log, kDownloadDone);
        EXPECT_EQ(RequestCount(prefix + kQuery), requests);
        EXPECT_TRUE(IsPayload(ReadWholeFile(target)));
    }
};

} // namespace

// --- bind callback ---

TEST(BindCallback, HandsOutOnlyItsOwnInterfaces)
{
    CWinDownloader::CBindCallback callback;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(callback.QueryInterface(IID_IHttpNegotiate, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(callback.QueryInterface(IID_IBindStatusCallbackEx, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(callback.QueryInterface(IID_IBindStatusCallback, &object), S_OK);
    EXPECT_EQ(object, static_cast<IBindStatusCallback*>(&callback));
    EXPECT_EQ(callback.QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(&callback));
    EXPECT_EQ(callback.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(BindCallback, ReportsProgressOnlyWithAKnownTotal)
{
    std::vector<std::pair<int, double>> seen;
    CWinDownloader::CBindCallback callback;
    callback.SetStatusCallback([&seen](int code, double value) { seen.emplace_back(code, value); });
    EXPECT_EQ(callback.OnProgress(10, 0, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    EXPECT_EQ(callback.OnProgress(1, 4, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    EXPECT_EQ(callback.OnProgress(0x80000000, 0x80000000, BINDSTATUS_ENDDOWNLOADDATA, nullptr), S_OK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(int(kDownloadProgress), 0.25));
    EXPECT_EQ(seen[1], std::make_pair(int(kDownloadProgress), 1.0));
}

TEST(BindCallback, AbortsATransferPastItsByteLimit)
{
    CWinDownloader::CBindCallback standard;
    EXPECT_EQ(standard.OnProgress(0x80000000, 0, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK); // 2 GiB
    EXPECT_EQ(standard.OnProgress(0x80000001, 0, BINDSTATUS_DOWNLOADINGDATA, nullptr), E_ABORT);
    EXPECT_EQ(standard.OnProgress(10, 0x80000001, BINDSTATUS_DOWNLOADINGDATA, nullptr), E_ABORT);

    CWinDownloader::CBindCallback lowered;
    lowered.SetByteLimit(1000);
    EXPECT_EQ(lowered.OnProgress(1000, 1000, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    EXPECT_EQ(lowered.OnProgress(1001, 0, BINDSTATUS_DOWNLOADINGDATA, nullptr), E_ABORT);
    EXPECT_EQ(lowered.OnProgress(1001, 0, BINDSTATUS_ENDDOWNLOADDATA, nullptr), E_ABORT);
    EXPECT_EQ(lowered.OnProgress(10, 1001, BINDSTATUS_DOWNLOADINGDATA, nullptr), E_ABORT) << "announced past it";
}

TEST(BindCallback, OnlyNewBytesMoveTheStallClockAndAnAbandonedTransferIsAbortedSilently)
{
    int reports = 0;
    CWinDownloader::CBindCallback callback;
    callback.SetStatusCallback([&reports](int, double) { ++reports; });
    callback.BeginAttempt();
    const ULONGLONG began = callback.GetLastBytesTick();
    EXPECT_NE(began, 0u);
    Sleep(50);
    EXPECT_EQ(callback.OnProgress(0, 0, BINDSTATUS_CONNECTING, nullptr), S_OK);
    EXPECT_EQ(callback.OnProgress(0, 0, BINDSTATUS_REDIRECTING, nullptr), S_OK);
    EXPECT_EQ(callback.GetLastBytesTick(), began) << "no bytes yet";
    EXPECT_EQ(callback.OnProgress(1024, 4096, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    const ULONGLONG firstBytes = callback.GetLastBytesTick();
    EXPECT_GT(firstBytes, began);
    Sleep(50);
    EXPECT_EQ(callback.OnProgress(1024, 4096, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    EXPECT_EQ(callback.GetLastBytesTick(), firstBytes) << "the same count again";

    callback.Abandon();
    EXPECT_EQ(callback.OnProgress(2048, 4096, BINDSTATUS_DOWNLOADINGDATA, nullptr), E_ABORT);
    EXPECT_EQ(reports, 2);
}

TEST(BindCallback, AsksForUtf8)
{
    CWinDownloader::CBindCallback callback;
    BINDINFO info = {};
    info.cbSize = sizeof(info);
    DWORD flags = 0;
    callback.GetBindInfo(&flags, &info);
    EXPECT_EQ(info.dwCodePage, static_cast<DWORD>(CP_UTF8));
    callback.GetBindInfo(&flags, nullptr); // no record: nothing to fill
}

// Nothing of the download goes into the user's URL cache, and no cached copy comes back: a
// stream, never a file of urlmon's, which it would make in that cache whatever the flags say.
TEST(BindCallback, AsksForAStreamWithNoCacheWriteAndTheNewestVersion)
{
    CWinDownloader::CBindCallback callback;
    BINDINFO info = {};
    info.cbSize = sizeof(info);
    DWORD flags = BINDF_NEEDFILE;
    EXPECT_EQ(callback.GetBindInfo(&flags, &info), S_OK);
    EXPECT_EQ(flags, static_cast<DWORD>(BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA |
                                        BINDF_NOWRITECACHE | BINDF_GETNEWESTVERSION));
}

// A stream of count bytes, read from its start.
static IStream* StreamOf(size_t count)
{
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return nullptr;
    const std::vector<char> bytes(count, 'z');
    ULONG written = 0;
    LARGE_INTEGER start = {};
    if (FAILED(stream->Write(bytes.data(), static_cast<ULONG>(count), &written)) ||
        FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
        stream->Release();
        return nullptr;
    }
    return stream;
}

static HRESULT Deliver(CWinDownloader::CBindCallback& callback, size_t count)
{
    STGMEDIUM medium = {};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = StreamOf(count);
    if (!medium.pstm)
        return E_OUTOFMEMORY;
    const HRESULT result = callback.OnDataAvailable(BSCF_INTERMEDIATEDATANOTIFICATION, 0, nullptr, &medium);
    medium.pstm->Release();
    return result;
}

// The bytes go into the attempt's own file, never one past the limit, and nothing after the
// transfer was given up.
TEST(BindCallback, WritesPulledBytesIntoItsFileUpToTheLimitAndNothingOnceAbandoned)
{
    CTestFolder data(L"dl-callback");
    const std::wstring part = data.Sub(L"part.exe");
    {
        CWinDownloader::CBindCallback callback;
        callback.SetByteLimit(100000);
        callback.BeginAttempt();
        const ULONGLONG began = callback.GetLastBytesTick();
        callback.SetFile(CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        Sleep(20);
        EXPECT_EQ(Deliver(callback, 70000), S_OK); // more than one read's worth
        EXPECT_GT(callback.GetLastBytesTick(), began) << "written bytes move the stall clock";
        EXPECT_EQ(Deliver(callback, 30000), S_OK);
        EXPECT_EQ(Deliver(callback, 1), E_ABORT) << "one byte past the limit";
        EXPECT_EQ(Deliver(callback, 1), E_ABORT) << "the transfer was refused";
        callback.CloseFile();
        EXPECT_EQ(ReadWholeFile(part).size(), 100000u);
        EXPECT_EQ(callback.OnStopBinding(S_OK, nullptr), S_OK);
        EXPECT_TRUE(callback.HasStopped());
        EXPECT_EQ(callback.GetResult(), E_ABORT) << "our refusal, not urlmon's S_OK";
    }
    {
        CWinDownloader::CBindCallback callback;
        callback.SetFile(CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        EXPECT_EQ(Deliver(callback, 10), S_OK);
        callback.Abandon();
        EXPECT_EQ(Deliver(callback, 10), E_ABORT);
        EXPECT_TRUE(DeleteFileW(part.c_str())) << "the abandoned transfer still holds its file";
        EXPECT_FALSE(FileExists(part));
    }
    {
        CWinDownloader::CBindCallback callback;
        EXPECT_EQ(callback.OnStopBinding(INET_E_DOWNLOAD_FAILURE, nullptr), S_OK);
        EXPECT_EQ(callback.GetResult(), INET_E_DOWNLOAD_FAILURE);
    }
}

// --- downloads from the loopback server ---

TEST_F(WinDownloaderTest, DownloadsOnceIntoTheGuidFile)
{
    CTestFolder data(L"dl-happy");
    const std::wstring target = MakeDownloadTarget(data.Path());
    const int before = RequestCount(kQuery);
    CStatusLog log;
    {
        CWinDownloader downloader(log.Callback(), HttpUrl(L""), target, Signers());
        ASSERT_TRUE(downloader.Start());
        ASSERT_TRUE(log.WaitForEnds(1));
    }
    ExpectOneCompleteRun(log, kDownloadDone);
    const std::vector<Status> statuses = log.Statuses();
    EXPECT_EQ(statuses.back().value, 0);
    EXPECT_GT(statuses.size(), 2u) << "no progress reported";
    for (const Status& s : statuses) {
        EXPECT_NE(s.thread, GetCurrentThreadId()); // all on the worker thread
        if (s.threadName != L"<unsupported>") {
            EXPECT_EQ(s.threadName, L"ABDEF");
        }
    }
    EXPECT_EQ(RequestCount(kQuery) - before, 1);
    EXPECT_TRUE(IsPayload(ReadWholeFile(target)));
}

TEST_F(WinDownloaderTest, RefusedConnectionFailsAfterThreeAttemptsOneSecondApart)
{
    CTestFolder data(L"dl-refused");
    const std::wstring url = L"http://127.0.0.1:" + Env("ZV_TEST_CLOSED_PORT") + kQuery;
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), url, MakeDownloadTarget(data.Path()), Signers());
    const DWORD begin = GetTickCount();
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    EXPECT_EQ(log.Codes(), (std::vector<int>{kDownloadStarted, kDownloadFailed}));
    const Status failed = log.Statuses().back();
    EXPECT_LT(failed.value, 0) << "a failing HRESULT";
    EXPECT_GE(failed.tick - begin, 2900u); // three attempts, each followed by a second's pause
    EXPECT_LT(failed.tick - begin, 10 * 3000u); // ten times the pauses alone: a hang
}

TEST_F(WinDownloaderTest, DroppedConnectionsAreRetried)
{
    CTestFolder data(L"dl-flaky");
    const std::wstring target = MakeDownloadTarget(data.Path());
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(L"/flaky"), target, Signers());
    const DWORD begin = GetTickCount();
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    ExpectOneCompleteRun(log, kDownloadDone);
    EXPECT_GE(log.Statuses().back().tick - begin, 1900u);
    EXPECT_GE(RequestCount(L"/flaky" + kQuery), 3);
    EXPECT_TRUE(IsPayload(ReadWholeFile(target)));
}

// Each attempt is measured against its own response: the length a dropped one announced must
// not make the whole file of the next look cut.
TEST_F(WinDownloaderTest, ALargerLengthAnnouncedByAFailedAttemptIsForgotten)
{
    ExpectPayloadDoneAfter(L"/bigger-first", 2);
}

TEST_F(WinDownloaderTest, BrokenTransferIsAFailure)
{
    CTestFolder data(L"dl-broken");
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(L"/broken"), MakeDownloadTarget(data.Path()), Signers());
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    ExpectOneCompleteRun(log, kDownloadFailed);
    EXPECT_EQ(RequestCount(L"/broken" + kQuery), 3);
}

// The MD5 and SHA-1 signed ones, and the mixed ones, are refused among the cut and foreign bodies
// below; the one signed the mixed ones' way over SHA-256 twice is taken.
TEST_F(WinDownloaderTest, ASignatureOverStrongDigestsIsDone)
{
    const struct {
        const wchar_t* prefix;
        const char* payload;
    } cases[] = {
        {L"/sha512-signed", "ZV_TEST_SHA512_PAYLOAD"},
        {L"/file-sha256-signer-sha256-signed", "ZV_TEST_SHA256_REMADE_PAYLOAD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        CTestFolder data(L"dl-strong");
        const std::wstring target = MakeDownloadTarget(data.Path());
        CStatusLog log;
        CWinDownloader downloader(log.Callback(), HttpUrl(c.prefix), target, Signers());
        ASSERT_TRUE(downloader.Start());
        ASSERT_TRUE(log.WaitForEnds(1));
        ExpectOneCompleteRun(log, kDownloadDone);
        const std::vector<char> served = ReadWholeFile(Env(c.payload));
        ASSERT_FALSE(served.empty());
        EXPECT_EQ(ReadWholeFile(target), served);
    }
}

TEST_F(WinDownloaderTest, AChunkedTransferWithItsLastChunkIsDone)
{
    ExpectPayloadDoneAfter(L"/chunked", 1);
}

// urlmon ends each of these in S_OK with what arrived on disk; none of it may count as done.
TEST_F(WinDownloaderTest, ACutOrForeignBodyIsTriedThreeTimesAndLeavesNoFile)
{
    constexpr ULONGLONG kLowered = 4 << 20;
    enum Source { kHttp, kHttps, kHttpUnpinned, kHttpNearlyPinned };
    const struct {
        const wchar_t* prefix;
        ULONGLONG maxBytes;
        bool aborted; // stopped by the byte limit while it ran
        Source source = kHttp;
        const wchar_t* redirectedTo = nullptr; // a path the host sends it on to
    } cases[] = {
        {L"/chunked-cut", kMaxDownloadBytes, false}, // chunked, ends without its last chunk
        {L"/close-cut", kMaxDownloadBytes, false},   // no length, no chunking, closed early
        {L"/signin", kMaxDownloadBytes, false},      // a sign-in page with status 200
        // Cut inside data after the sections that no header names: only the announced length tells.
        {L"/appended-cut", kMaxDownloadBytes, false},
        {L"/endless", kLowered, true},
        {L"/flood", kLowered, false}, // progress may come only at the end: the size is checked then
        // Whole programs, but not the vendor's as it signed them.
        {L"/fullsetup", kMaxDownloadBytes, false},    // unsigned
        {L"/other-signer", kMaxDownloadBytes, false}, // signed by another key
        {L"/changed", kMaxDownloadBytes, false},      // a byte inside a section changed after signing
        {L"", kMaxDownloadBytes, false, kHttpUnpinned}, // the vendor's, but the build names no key
        {L"", kMaxDownloadBytes, false, kHttpNearlyPinned}, // the build names a key one byte off at the end
        // The vendor's key, but over a digest that collides.
        {L"/md5-signed", kMaxDownloadBytes, false},
        {L"/sha1-signed", kMaxDownloadBytes, false},
        // One of the two digests collides: the file's, or the one the signer signed.
        {L"/file-sha256-signer-sha1-signed", kMaxDownloadBytes, false},
        {L"/file-sha1-signer-sha256-signed", kMaxDownloadBytes, false},
        // Whole and signed, but shorter than announced: refused for its size, let go, deleted.
        {L"/longer-announced", kMaxDownloadBytes, false},
        // urlmon follows it without a word; what comes back is another signer's.
        {L"/redirect-http", kMaxDownloadBytes, false, kHttps, L"/other-signer"},
    };
    // The cases run side by side, each on its own downloader and folder: a case's requests are
    // counted by its path, so a wave holds no path twice, also none a redirect leads to.
    struct Run {
        std::string name;
        bool aborted = false;
        std::unique_ptr<CTestFolder> data;
        std::wstring target;
        std::wstring path;
        std::wstring redirectedTo;
        int before = 0;
        std::unique_ptr<CStatusLog> log;
        std::unique_ptr<CWinDownloader> downloader;
    };
    std::vector<std::vector<Run>> waves;
    for (const auto& c : cases) {
        Run run;
        run.name = std::string(c.prefix, c.prefix + wcslen(c.prefix)) +
                   (c.source == kHttpUnpinned ? " unpinned" : c.source == kHttpNearlyPinned ? " nearly pinned" : "");
        if (c.source == kHttps && Env("ZV_TEST_HTTPS_PORT").empty()) {
            ADD_FAILURE() << run.name << ": no trusted HTTPS test server";
            continue;
        }
        run.aborted = c.aborted;
        run.data = std::make_unique<CTestFolder>(L"dl-cut-" + std::to_wstring(&c - cases));
        run.target = MakeDownloadTarget(run.data->Path());
        run.path = c.prefix + kQuery;
        if (c.redirectedTo)
            run.redirectedTo = c.redirectedTo + kQuery;
        const std::wstring url = c.source == kHttps ? L"https://localhost:" + Env("ZV_TEST_HTTPS_PORT") + run.path
                                                    : HttpUrl(c.prefix);
        std::vector<ZvTrust::SignerKey> signers = Signers();
        ASSERT_EQ(signers.size(), 1u);
        if (c.source == kHttpUnpinned)
            signers.clear();
        else if (c.source == kHttpNearlyPinned)
            signers = NearlyTheSigners();
        run.log = std::make_unique<CStatusLog>();
        run.downloader = std::make_unique<CWinDownloader>(run.log->Callback(), url, run.target, signers,
                                                          kStallLimitMs, c.maxBytes);
        auto wave = std::find_if(waves.begin(), waves.end(), [&](const std::vector<Run>& w) {
            return std::none_of(w.begin(), w.end(), [&](const Run& r) {
                return r.path == run.path || r.path == run.redirectedTo || r.redirectedTo == run.path;
            });
        });
        if (wave == waves.end())
            wave = waves.insert(waves.end(), std::vector<Run>());
        wave->push_back(std::move(run));
    }
    for (std::vector<Run>& wave : waves) {
        for (Run& run : wave) {
            run.before = RequestCount(run.path);
            ASSERT_TRUE(run.downloader->Start()) << run.name;
        }
        for (Run& run : wave) {
            SCOPED_TRACE(run.name);
            ASSERT_TRUE(run.log->WaitForEnds(1));
            ExpectOneCompleteRun(*run.log, kDownloadFailed);
            EXPECT_FALSE(FileExists(run.target));
            const double result = run.log->Statuses().back().value;
            EXPECT_LT(result, 0);
            if (run.aborted) {
                EXPECT_EQ(result, static_cast<double>(E_ABORT));
            }
        }
        for (Run& run : wave)
            EXPECT_EQ(RequestCount(run.path) - run.before, 3) << run.name;
    }
}

// urlmon waits on each of these for ever; each attempt ends once no new byte came for the limit.
TEST_F(WinDownloaderTest, AnAttemptThatBringsNoNewBytesIsGivenUp)
{
    constexpr DWORD kStall = 1000;
    const std::wstring silentHost = L"127.0.0.1:" + Env("ZV_TEST_SILENT_PORT");
    const struct {
        const char* name;
        std::wstring url;
    } cases[] = {
        {"headers and 1 KB, then nothing", HttpUrl(L"/silent")},
        {"no HTTP answer", L"http://" + silentHost + kQuery},
        {"no TLS answer", L"https://" + silentHost + kQuery},
        {"a redirect to itself", HttpUrl(L"/redirect-loop")},
    };
    // Side by side, each on its own downloader and folder: each limit is its own attempt's.
    struct Run {
        std::unique_ptr<CTestFolder> data;
        std::wstring target;
        std::unique_ptr<CStatusLog> log;
        std::unique_ptr<CWinDownloader> downloader;
        DWORD begin = 0;
    };
    std::vector<Run> runs;
    // The host redirects until the runs were judged (and before they go, so that none waits on it).
    const CAskHostAtEnd endLoop(L"/end-redirect-loop");
    for (const auto& c : cases) {
        Run run;
        run.data = std::make_unique<CTestFolder>(L"dl-stall-" + std::to_wstring(&c - cases));
        run.target = MakeDownloadTarget(run.data->Path());
        run.log = std::make_unique<CStatusLog>();
        run.downloader = std::make_unique<CWinDownloader>(run.log->Callback(), c.url, run.target, Signers(), kStall);
        runs.push_back(std::move(run));
    }
    for (Run& run : runs) {
        run.begin = GetTickCount();
        ASSERT_TRUE(run.downloader->Start());
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        CStatusLog& log = *runs[i].log;
        ASSERT_TRUE(log.WaitForEnds(1));
        ExpectOneCompleteRun(log, kDownloadFailed);
        const DWORD took = log.Statuses().back().tick - runs[i].begin;
        EXPECT_GE(took, 3 * kStall + 2900); // three limits, three pauses
        // Ten times the quiet figure (the limits and pauses alone): a limit that never fires hangs.
        EXPECT_LT(took, 10 * (3 * kStall + 3000));
        EXPECT_EQ(log.Statuses().back().value, static_cast<double>(INET_E_CONNECTION_TIMEOUT));
        EXPECT_FALSE(FileExists(runs[i].target));
    }
}

// Runs "cmd /c command" (a program of the system) and waits for it; false when it did not run.
static bool RunInCmd(const std::wstring& command)
{
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
    std::wstring line = L"cmd /c \"" + command + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(cmd.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return false;
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
}

// From the check until the owner lets go, no one can change, rename, replace or delete the file.
TEST_F(WinDownloaderTest, TheCheckedFileIsHeldUntilReleased)
{
    CTestFolder data(L"dl-held");
    const std::wstring target = MakeDownloadTarget(data.Path());
    const std::wstring other = data.Sub(L"other.exe");
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(L""), target, Signers());
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    ASSERT_EQ(log.Statuses().back().code, kDownloadDone);

    ASSERT_TRUE(CopyFileW(target.c_str(), other.c_str(), FALSE));
    EXPECT_FALSE(MoveFileExW(other.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(DeleteFileW(target.c_str()));
    HANDLE writer = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    EXPECT_TRUE(IsPayload(ReadWholeFile(target))) << "reading it stays open to all";

    // Another program: Wine keeps share modes between its processes only, and that is the case
    // that counts.
    const std::wstring renamed = data.Sub(L"renamed.exe");
    const struct {
        const char* what;
        std::wstring command;
    } others[] = {
        {"renamed", L"move /y \"" + target + L"\" \"" + renamed + L"\""},
        {"replaced", L"move /y \"" + other + L"\" \"" + target + L"\""},
        {"deleted", L"del /f /q \"" + target + L"\""},
    };
    for (const auto& c : others) {
        ASSERT_TRUE(RunInCmd(c.command)) << c.what;
        EXPECT_TRUE(IsPayload(ReadWholeFile(target))) << c.what << " by another program";
        EXPECT_FALSE(FileExists(renamed)) << c.what;
        EXPECT_TRUE(FileExists(other)) << c.what;
    }

    downloader.ReleaseDownload();
    ASSERT_TRUE(RunInCmd(others[0].command));
    EXPECT_TRUE(FileExists(renamed)) << "the other program cannot rename even a file no one holds";
    EXPECT_TRUE(MoveFileExW(other.c_str(), renamed.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// Run and deleted, the downloader leaves the user's URL cache as it found it: the elevated
// process deletes nothing the user's cache index names.
TEST_F(WinDownloaderTest, ADownloaderDeletesNothingTheUsersUrlCacheNames)
{
    const wchar_t url[] = L"http://example.invalid/velmora-user-page.html";
    wchar_t file[MAX_PATH] = {};
    ASSERT_TRUE(CreateUrlCacheEntryW(url, 0, L"html", file, 0));
    const HANDLE page = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(page, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(page, "<html></html>", 13, &written, nullptr));
    CloseHandle(page);
    const FILETIME never = {};
    ASSERT_TRUE(CommitUrlCacheEntryW(url, file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr));
    {
        CTestFolder data(L"dl-cache");
        CStatusLog log;
        CWinDownloader downloader(log.Callback(), HttpUrl(L""), MakeDownloadTarget(data.Path()), Signers());
        ASSERT_TRUE(downloader.Start());
        ASSERT_TRUE(log.WaitForEnds(1));
        EXPECT_EQ(log.Statuses().back().code, kDownloadDone);
    }
    DWORD size = 0;
    EXPECT_FALSE(GetUrlCacheEntryInfoW(url, nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << "the user's cache entry is gone";
    EXPECT_NE(GetFileAttributesW(file), INVALID_FILE_ATTRIBUTES) << "the user's cached file is gone";
    DeleteUrlCacheEntryW(url);
}

TEST_F(WinDownloaderTest, EmptyTargetFailsOnceWithoutAnAttempt)
{
    CStatusLog log;
    const int before = RequestCount(kQuery);
    CWinDownloader downloader(log.Callback(), HttpUrl(L""), L"", Signers());
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    const std::vector<Status> statuses = log.Statuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].code, kDownloadStarted);
    EXPECT_EQ(statuses[1].code, kDownloadFailed);
    EXPECT_EQ(statuses[1].value, 1);
    EXPECT_EQ(RequestCount(kQuery), before);
}

TEST_F(WinDownloaderTest, ASecondRunDownloadsAgainIntoTheSameFile)
{
    CTestFolder data(L"dl-again");
    const std::wstring target = MakeDownloadTarget(data.Path());
    const int before = RequestCount(kQuery);
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(L""), target, Signers());
    ASSERT_TRUE(downloader.Start());
    EXPECT_FALSE(downloader.Start()); // one run at a time
    ASSERT_TRUE(log.WaitForEnds(1));
    DeleteFileW(target.c_str());
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(2));
    std::vector<int> codes = log.Codes();
    EXPECT_EQ(codes, (std::vector<int>{kDownloadStarted, kDownloadProgress, kDownloadDone, kDownloadStarted,
                                       kDownloadProgress, kDownloadDone}));
    EXPECT_EQ(RequestCount(kQuery) - before, 2);
    EXPECT_TRUE(IsPayload(ReadWholeFile(target)));
}

TEST_F(WinDownloaderTest, DownloadsOverHttpsFromLocalhost)
{
    if (Env("ZV_TEST_HTTPS_PORT").empty())
        GTEST_SKIP() << "no trusted HTTPS test server";
    CTestFolder data(L"dl-https");
    const std::wstring target = MakeDownloadTarget(data.Path());
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), L"https://localhost:" + Env("ZV_TEST_HTTPS_PORT") + kQuery, target, Signers());
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    ExpectOneCompleteRun(log, kDownloadDone);
    EXPECT_TRUE(IsPayload(ReadWholeFile(target)));
}

TEST_F(WinDownloaderTest, HandOffStartsTheDownloadedSetupWhichReportsActive)
{
    // The stand-in reports in the user's data folder, as the full setup does, and the options
    // make the default install folder when first asked for: both left as they were found.
    const CInstallLeftovers leftovers;
    const std::wstring dataFolder = PrepareDataFolder();
    DeleteFileW((dataFolder + L"\\handoff-args.txt").c_str());
    DeleteFileW((dataFolder + L"\\handoff-env.txt").c_str());
    const CAppIni ini(dataFolder);
    ASSERT_TRUE(ini.PrepareInstall());
    CTestFolder data(L"dl-handoff");
    const std::wstring target = MakeDownloadTarget(data.Path());
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(L""), target, Signers());
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    ASSERT_EQ(log.Statuses().back().code, kDownloadDone);

    CInstallOptions& options = CInstallOptions::Instance();
    options.SetInstallFolder(L"C:\\Velmora Test");
    options.SetDesktopShortcut(false);
    // What UAC gives an elevated installer from the user's registry: a variable, and a folder the
    // user writes on PATH. Neither reaches the setup.
    std::wstring path(32767, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", &path[0], static_cast<DWORD>(path.size())));
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", (data.Path() + L";" + path).c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZV_USER_VARIABLE", L"1"));
    const bool started = StartFullSetup(target);
    SetEnvironmentVariableW(L"PATH", path.c_str());
    SetEnvironmentVariableW(L"ZV_USER_VARIABLE", nullptr);
    ASSERT_TRUE(started) << "started under the downloader's hold";
    downloader.ReleaseDownload();
    bool active = false;
    for (int i = 0; i < 100 && !active; ++i) {
        Sleep(108);
        active = ini.IsSetupActive();
    }
    EXPECT_TRUE(active);
    Sleep(200);
    const std::vector<char> args = ReadWholeFile(dataFolder + L"\\handoff-args.txt");
    const std::wstring commandLine(reinterpret_cast<const wchar_t*>(args.data()), args.size() / sizeof(wchar_t));
    EXPECT_EQ(commandLine, L"\"" + target + L"\" -instdir=C:\\Velmora Test -dsc=false");
    // In the folder that holds it, not in the starter's.
    const std::vector<char> where = ReadWholeFile(dataFolder + L"\\handoff-where.txt");
    const std::wstring folders(reinterpret_cast<const wchar_t*>(where.data()), where.size() / sizeof(wchar_t));
    EXPECT_EQ(folders.substr(0, folders.find(L'\n')), data.Path());
    // The machine's environment: no variable of the installer's own, and a PATH of the system's
    // folders only.
    const std::vector<char> given = ReadWholeFile(dataFolder + L"\\handoff-env.txt");
    const std::wstring environment(reinterpret_cast<const wchar_t*>(given.data()), given.size() / sizeof(wchar_t));
    EXPECT_FALSE(environment.empty());
    EXPECT_EQ(environment.find(L"ZV_USER_VARIABLE="), std::wstring::npos);
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    std::wstring searched = L"<none>";
    for (size_t at = 0, end; (end = environment.find(L'\n', at)) != std::wstring::npos; at = end + 1) {
        if (end - at >= 5 && CompareStringOrdinal(environment.c_str() + at, 5, L"PATH=", 5, TRUE) == CSTR_EQUAL)
            searched = environment.substr(at + 5, end - at - 5);
    }
    size_t entries = 0;
    for (size_t at = 0; at <= searched.size(); ++entries) {
        const size_t end = std::min(searched.find(L';', at), searched.size());
        const std::wstring entry = searched.substr(at, end - at);
        const int windowsLength = static_cast<int>(wcslen(windows));
        EXPECT_EQ(CompareStringOrdinal(entry.c_str(), std::min(static_cast<int>(entry.size()), windowsLength), windows,
                                       windowsLength, TRUE),
                  CSTR_EQUAL)
            << std::string(entry.begin(), entry.end());
        at = end + 1;
    }
    EXPECT_EQ(entries, 4u);
    DeleteFileW((dataFolder + L"\\handoff-env.txt").c_str());
    options.SetDesktopShortcut(true);
}

// Only a whole path is started, never a name the current folder or the search order resolves:
// here each of these names reaches a program.
TEST_F(WinDownloaderTest, HandOffStartsOnlyAWholePath)
{
    CTestFolder data(L"dl-relative");
    ASSERT_TRUE(CreateDirectoryW(data.Sub(L"sub").c_str(), nullptr));
    for (const wchar_t* name : {L"setup.exe", L"sub\\setup.exe"})
        ASSERT_TRUE(CopyFileW(Env("ZV_TEST_PAYLOAD").c_str(), data.Sub(name).c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(data.Path().c_str()));
    const std::wstring drive = data.Path().substr(0, 2);
    for (const std::wstring& path : {std::wstring(L"setup.exe"), std::wstring(L"sub\\setup.exe"),
                                     drive + L"setup.exe", data.Path().substr(2) + L"\\setup.exe",
                                     std::wstring(L""), drive + L"\\"})
        EXPECT_FALSE(StartFullSetup(path)) << std::string(path.begin(), path.end());
    SetCurrentDirectoryW(previous);
}

// --- what a download leaves and where it is started from ---

// Names of the files in folder.
static std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// Times the host logged that it was done with a late rest below prefix: "SENT" when the client
// took it whole, "CUT" when the client closed first. Either way the rest went out; how much of it
// an aborted request still reads is Wine's affair (its last read does not wait for the host).
static int RestsEnded(const std::wstring& prefix)
{
    std::ifstream serverLog(Env("ZV_TEST_REQUEST_LOG").c_str());
    const std::wstring sent = L"SENT " + prefix + kQuery;
    const std::wstring cut = L"CUT " + prefix + kQuery;
    int count = 0;
    for (std::string line; std::getline(serverLog, line);)
        count += line == std::string(sent.begin(), sent.end()) || line == std::string(cut.begin(), cut.end()) ? 1 : 0;
    return count;
}

// The rests the host holds after the first 1 KB of /late and /late-first: a row has them sent
// once the run got where the row wants them late, so no clock decides whether they come before
// or after. Whatever a row left held is sent when it ends, so that it reaches no later row.
class CLateRests {
public:
    CLateRests() = default;
    ~CLateRests()
    {
        if (!m_released)
            (void)Release();
    }
    CLateRests(const CLateRests&) = delete;
    CLateRests& operator=(const CLateRests&) = delete;

    // Has the host send every rest it holds; how many it held, -1 when it did not answer.
    [[nodiscard]] int Release()
    {
        m_released = true;
        const std::string answer = AskHost(L"/release-late");
        if (answer.empty() || answer.size() > 4 || answer.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::atoi(answer.c_str());
    }

private:
    bool m_released = false;
};

static bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() > end)
            return false;
        Sleep(20);
    }
    return true;
}

// Every file name written into a folder (made, or renamed to), and every one removed, in order.
class CFolderWatch {
public:
    explicit CFolderWatch(const std::wstring& folder)
        : m_folder(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
          m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_watching = Read();
    }
    ~CFolderWatch()
    {
        if (m_watching) {
            CancelIoEx(m_folder, &m_overlapped);
            DWORD unused = 0;
            GetOverlappedResult(m_folder, &m_overlapped, &unused, TRUE);
        }
        CloseHandle(m_event);
        if (m_folder != INVALID_HANDLE_VALUE)
            CloseHandle(m_folder);
    }
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    [[nodiscard]] bool IsWatching() const { return m_watching; }
    // Collects changes until condition holds on what was seen or timeoutMs passed.
    bool WaitFor(const std::function<bool(const CFolderWatch&)>& condition, DWORD timeoutMs)
    {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        while (!condition(*this)) {
            const ULONGLONG now = GetTickCount64();
            if (!m_watching || now >= end)
                return false;
            if (WaitForSingleObject(m_event, static_cast<DWORD>(end - now)) != WAIT_OBJECT_0)
                continue;
            DWORD size = 0;
            m_watching = GetOverlappedResult(m_folder, &m_overlapped, &size, FALSE) && Collect(size) && Read();
        }
        return true;
    }
    [[nodiscard]] const std::vector<std::wstring>& Written() const { return m_written; }
    [[nodiscard]] const std::vector<std::wstring>& Removed() const { return m_removed; }

private:
    bool Read()
    {
        ResetEvent(m_event);
        m_overlapped = {};
        m_overlapped.hEvent = m_event;
        return m_folder != INVALID_HANDLE_VALUE && m_event &&
               ReadDirectoryChangesW(m_folder, m_buffer, sizeof(m_buffer), FALSE,
                                     FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE, nullptr,
                                     &m_overlapped, nullptr);
    }
    bool Collect(DWORD size)
    {
        if (size == 0)
            return false; // the buffer overflowed: changes were lost
        for (DWORD at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(m_buffer + at);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (entry->Action == FILE_ACTION_ADDED || entry->Action == FILE_ACTION_RENAMED_NEW_NAME)
                m_written.push_back(name);
            else if (entry->Action == FILE_ACTION_REMOVED || entry->Action == FILE_ACTION_RENAMED_OLD_NAME)
                m_removed.push_back(name);
            if (entry->NextEntryOffset == 0)
                return true;
            at += entry->NextEntryOffset;
        }
    }

    HANDLE m_folder;
    HANDLE m_event;
    OVERLAPPED m_overlapped = {};
    alignas(DWORD) BYTE m_buffer[64 * 1024] = {};
    bool m_watching = false;
    std::vector<std::wstring> m_written;
    std::vector<std::wstring> m_removed;
};

// Writes a marker file into the watched folder and collects the changes up to its own, which come
// after every earlier one; returns the names written from then on (the marker's last) and deletes
// the marker, unwatched. Empty when the marker's change never came.
static std::vector<std::wstring> ChangesUpToMarker(CFolderWatch& watch, const std::wstring& marker)
{
    const std::wstring name = marker.substr(marker.rfind(L'\\') + 1);
    const size_t from = watch.Written().size();
    const HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    CloseHandle(file);
    const bool seen = watch.WaitFor(
        [&](const CFolderWatch& w) {
            return std::find(w.Written().begin() + from, w.Written().end(), name) != w.Written().end();
        },
        10000);
    DeleteFileW(marker.c_str());
    if (!seen)
        return {};
    return std::vector<std::wstring>(watch.Written().begin() + from, watch.Written().end());
}

// The owner goes while a transfer runs, and the host completes the transfer afterwards: the run
// ends at once, with no pause and no further attempt, and nothing of the transfer stays.
TEST_F(WinDownloaderTest, ADiscardWhileATransferRunsEndsTheRunAtOnceAndKeepsNothing)
{
    CTestFolder data(L"dl-discard");
    const std::wstring target = MakeDownloadTarget(data.Path());
    const std::wstring prefix = L"/late";
    const int requests = RequestCount(prefix + kQuery);
    const int rests = RestsEnded(prefix);
    CFolderWatch watch(data.Path());
    ASSERT_TRUE(watch.IsWatching());
    const CDownloadThreads earlier;
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(prefix), target, Signers());
    // After the downloader: a row that stops early sends the rest before the run is waited for.
    CLateRests late;
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(WaitUntil([&] { return RequestCount(prefix + kQuery) > requests; }, 10000)) << "no request";
    downloader.DiscardDownload();
    const DWORD discardedAt = GetTickCount();
    ASSERT_TRUE(log.WaitForEnds(1));
    const Status end = log.Statuses().back();
    EXPECT_EQ(end.code, kDownloadFailed);
    EXPECT_EQ(end.value, static_cast<double>(E_ABORT));
    EXPECT_LT(end.tick - discardedAt, 1000u) << "the run went on after the discard";
    EXPECT_EQ(RestsEnded(prefix), rests) << "the transfer ended before the run did";
    // The attempt's own part, made and deleted before the run ended.
    ASSERT_TRUE(watch.WaitFor([](const CFolderWatch& w) { return !w.Written().empty() && !w.Removed().empty(); },
                              5000));

    // The rest arrives and lands nowhere.
    ASSERT_EQ(late.Release(), 1) << "the host held no rest of the transfer";
    ASSERT_TRUE(WaitUntil([&] { return RestsEnded(prefix) > rests; }, 20000)) << "the host never sent the rest";
    EXPECT_TRUE(earlier.WaitForTheNewOnesToEnd(10000)) << "the transfer never ended";
    EXPECT_EQ(ChangesUpToMarker(watch, data.Sub(L"marker.txt")), (std::vector<std::wstring>{L"marker.txt"}))
        << "a late file came";
    EXPECT_EQ(RequestCount(prefix + kQuery) - requests, 1) << "an attempt after the discard";
    for (const std::wstring& name : FilesIn(data.Path()))
        ADD_FAILURE() << "kept: " << std::string(name.begin(), name.end());
}

// The owner goes just as the transfer completes: its file has taken the target's name, and is
// checked and held after the discard found nothing held to delete. The run ends without a
// download, and the file goes with it.
TEST_F(WinDownloaderTest, ADiscardJustAsTheTransferCompletesKeepsNothing)
{
    CTestFolder data(L"dl-discard-end");
    const std::wstring target = MakeDownloadTarget(data.Path());
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(L""), target, Signers());
    int transfers = 0;
    bool whole = false;
    downloader.SetAfterTransfer([&] {
        ++transfers;
        whole = IsPayload(ReadWholeFile(target));
        downloader.DiscardDownload();
    });
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    EXPECT_EQ(transfers, 1);
    EXPECT_TRUE(whole) << "the instant was not reached with the transfer's file";
    const Status end = log.Statuses().back();
    EXPECT_EQ(end.code, kDownloadFailed);
    EXPECT_EQ(end.value, static_cast<double>(E_ABORT));
    EXPECT_FALSE(downloader.IsDownloadAt(target)) << "still held for a start";
    for (const std::wstring& name : FilesIn(data.Path()))
        ADD_FAILURE() << "kept: " << std::string(name.begin(), name.end());
}

// The first attempt stalls and is given up, the second brings the vendor's file and is checked;
// the host then sends the rest of the first's transfer (another signer's file). None of it lands:
// what was checked stays, whole, under the name the owner starts, and nothing else is written.
TEST_F(WinDownloaderTest, TheLateFileOfAnAbandonedAttemptLeavesTheNextAttemptsFileAlone)
{
    constexpr DWORD kStall = 1500;
    CTestFolder data(L"dl-late-first");
    const std::wstring target = MakeDownloadTarget(data.Path());
    const std::wstring name = target.substr(data.Path().size() + 1);
    const std::wstring prefix = L"/late-first";
    const int rests = RestsEnded(prefix);
    CFolderWatch watch(data.Path());
    ASSERT_TRUE(watch.IsWatching());
    const CDownloadThreads earlier;
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(prefix), target, Signers(), kStall);
    CLateRests late;
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    ExpectOneCompleteRun(log, kDownloadDone);
    ASSERT_EQ(RestsEnded(prefix), rests) << "the late rest came before the second attempt ended";
    EXPECT_TRUE(downloader.IsDownloadAt(target));
    EXPECT_TRUE(IsPayload(ReadWholeFile(target)));
    // As after the start: the owner lets go.
    downloader.ReleaseDownload();
    // The second attempt's own changes, up to its file under the checked name.
    ASSERT_TRUE(watch.WaitFor(
        [&](const CFolderWatch& w) { return std::count(w.Written().begin(), w.Written().end(), name) > 0; }, 5000));
    const size_t writtenBefore = watch.Written().size();
    const size_t removedBefore = watch.Removed().size();

    // Only now the host sends the rest of the first attempt's transfer.
    ASSERT_EQ(late.Release(), 1) << "the host held no rest of the first attempt";
    ASSERT_TRUE(WaitUntil([&] { return RestsEnded(prefix) > rests; }, 20000)) << "the host never sent the rest";
    EXPECT_TRUE(earlier.WaitForTheNewOnesToEnd(10000)) << "the transfer never ended";
    EXPECT_EQ(ChangesUpToMarker(watch, data.Sub(L"marker.txt")), (std::vector<std::wstring>{L"marker.txt"}))
        << "a late file came";
    EXPECT_EQ(watch.Removed().size(), removedBefore) << "a file went";
    const std::vector<std::wstring> written = watch.Written();
    for (size_t i = writtenBefore; i + 1 < written.size(); ++i)
        ADD_FAILURE() << "late: " << std::string(written[i].begin(), written[i].end());
    EXPECT_EQ(FilesIn(data.Path()), std::vector<std::wstring>{name});
    EXPECT_TRUE(IsPayload(ReadWholeFile(target))) << "the checked file was overwritten or deleted";
}

// Each attempt is given up while the host waits, and the host sends the rest afterwards, after
// the failure was reported. None of it may stay, nor land where the next attempt or the start looks.
TEST_F(WinDownloaderTest, TheRestOfAnAbandonedTransferSentAfterTheFailureLeavesNothing)
{
    constexpr DWORD kStall = 1500;
    CTestFolder data(L"dl-late");
    const std::wstring target = MakeDownloadTarget(data.Path());
    const int before = RestsEnded(L"/late");
    const CDownloadThreads earlier;
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(L"/late"), target, Signers(), kStall);
    CLateRests late;
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    ExpectOneCompleteRun(log, kDownloadFailed);
    EXPECT_EQ(RestsEnded(L"/late") - before, 0) << "the host sent a rest before the failure was reported";
    // Every attempt's rest comes after the failure, the last one's too.
    ASSERT_EQ(late.Release(), 3) << "the host held fewer rests than there were attempts";
    WaitUntil([&] { return RestsEnded(L"/late") - before >= 3; }, 20000);
    ASSERT_EQ(RestsEnded(L"/late") - before, 3) << "the host never sent the rest";
    EXPECT_TRUE(earlier.WaitForTheNewOnesToEnd(10000)) << "an abandoned transfer never ended";
    for (const std::wstring& name : FilesIn(data.Path()))
        ADD_FAILURE() << "left: " << std::string(name.begin(), name.end());
}

// The held file is started by its name only while that name reaches it, through no link.
TEST_F(WinDownloaderTest, TheHeldDownloadIsReachedOnlyByItsOwnName)
{
    const std::wstring folder = Env("ZV_TEST_HELD_DIR");
    const std::wstring alias = Env("ZV_TEST_HELD_ALIAS"); // a link to folder
    ASSERT_FALSE(folder.empty() || alias.empty()) << "run through run_download_test.sh";
    const std::wstring target = MakeDownloadTarget(folder);
    const std::wstring name = target.substr(folder.size());
    CStatusLog log;
    CWinDownloader downloader(log.Callback(), HttpUrl(L""), target, Signers());
    ASSERT_TRUE(downloader.Start());
    ASSERT_TRUE(log.WaitForEnds(1));
    ASSERT_EQ(log.Statuses().back().code, kDownloadDone);

    EXPECT_TRUE(downloader.IsDownloadAt(target));
    // A link above the name (a folder moved and linked back) leads to the held file all the same.
    EXPECT_TRUE(downloader.IsDownloadAt(alias + name)) << "the same file, reached through a link above it";
    const std::wstring copy = folder + L"\\copy.exe";
    ASSERT_TRUE(CopyFileW(target.c_str(), copy.c_str(), FALSE));
    EXPECT_FALSE(downloader.IsDownloadAt(copy)) << "another file";
    EXPECT_FALSE(downloader.IsDownloadAt(folder + L"\\missing.exe"));
    DeleteFileW(copy.c_str());

    // Given up by its owner: nothing of it stays.
    downloader.DiscardDownload();
    EXPECT_FALSE(downloader.IsDownloadAt(target));
    EXPECT_FALSE(FileExists(target));
    EXPECT_TRUE(FilesIn(folder).empty());
}
