#include "download/WinDownloader.h"

#include "userfiles/DataFolder.h"
#include "util/StringUtil.h"
#include "util/UrlCoding.h"

#include <process.h>

#include <utility>

namespace {

constexpr int kAttempts = 3;
constexpr DWORD kRetryDelayMs = 1000;
constexpr DWORD kWatchIntervalMs = 100;
constexpr wchar_t kThreadName[] = L"ABDEF";

// What one transfer shares with the thread that runs urlmon for it. Both keep it alive: a
// transfer given up while urlmon still runs it (Wine need not honour the abort) leaves that
// thread nothing freed to touch.
struct CTransfer {
    CWinDownloader::CBindCallback callback;
    std::wstring url;
    std::atomic<HRESULT> result{E_PENDING};
    HANDLE done = nullptr; // manual reset

    ~CTransfer()
    {
        if (done)
            CloseHandle(done);
    }
};

template <typename T>
void ReleaseInterface(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// A stream binding, not a file download: asked for a file, urlmon writes one into the user's URL
// cache whatever flags the callback gives. The callbacks arrive through this thread's messages.
HRESULT BindAndPump(CTransfer& transfer)
{
    IMoniker* moniker = nullptr;
    IBindCtx* context = nullptr;
    IStream* stream = nullptr;
    HRESULT result = CreateURLMonikerEx(nullptr, transfer.url.c_str(), &moniker, URL_MK_UNIFORM);
    if (SUCCEEDED(result))
        result = CreateAsyncBindCtx(0, &transfer.callback, nullptr, &context);
    if (SUCCEEDED(result))
        result = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&stream));
    ReleaseInterface(stream); // its bytes come through OnDataAvailable
    if (SUCCEEDED(result)) {
        // Until urlmon has stopped: it may still call the callback, which lives as long as we do.
        while (!transfer.callback.HasStopped()) {
            transfer.callback.AbortIfRefused();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kWatchIntervalMs, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        result = transfer.callback.GetResult();
    }
    if (context)
        RevokeBindStatusCallback(context, &transfer.callback);
    ReleaseInterface(context);
    ReleaseInterface(moniker);
    return result;
}

unsigned __stdcall TransferThread(void* argument)
{
    const std::unique_ptr<std::shared_ptr<CTransfer>> owner(static_cast<std::shared_ptr<CTransfer>*>(argument));
    CTransfer& transfer = **owner;
    const HRESULT com = CoInitialize(nullptr);
    transfer.result = SUCCEEDED(com) ? BindAndPump(transfer) : com;
    transfer.callback.CloseFile();
    SetEvent(transfer.done);
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

ULONGLONG FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

} // namespace

// --- bind callback ---

CWinDownloader::CBindCallback::~CBindCallback()
{
    m_abort = true;
    CloseFile();
    ReleaseInterface(m_binding);
}

void CWinDownloader::CBindCallback::CloseFile()
{
    const std::lock_guard<std::mutex> lock(m_reportLock);
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}

STDMETHODIMP CWinDownloader::CBindCallback::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IBindStatusCallback)) {
        *object = static_cast<IBindStatusCallback*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnStartBinding(DWORD, IBinding* binding)
{
    ReleaseInterface(m_binding);
    m_binding = binding;
    if (m_binding)
        m_binding->AddRef();
    return m_abort ? E_ABORT : S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::GetPriority(LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnLowResource(DWORD)
{
    return E_NOTIMPL;
}

void CWinDownloader::CBindCallback::BeginAttempt()
{
    m_announcedBytes = 0;
    m_bytesSeen = 0;
    m_lastBytesTick = GetTickCount64();
}

void CWinDownloader::CBindCallback::Abandon()
{
    {
        const std::lock_guard<std::mutex> lock(m_reportLock);
        m_abort = true;
    }
    CloseFile();
}

void CWinDownloader::CBindCallback::AbortIfRefused()
{
    if (m_abortAsked || !m_binding || (!m_abort && m_failure == S_OK))
        return;
    m_abortAsked = true;
    (void)m_binding->Abort(); // Wine may go on: the callback refuses whatever still comes
}

HRESULT CWinDownloader::CBindCallback::GetResult() const
{
    if (m_failure != S_OK)
        return m_failure;
    if (m_abort)
        return E_ABORT;
    return m_stopResult;
}

HRESULT CWinDownloader::CBindCallback::Refuse(HRESULT failure)
{
    HRESULT expected = S_OK;
    m_failure.compare_exchange_strong(expected, failure);
    return failure;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR)
{
    const std::lock_guard<std::mutex> lock(m_reportLock);
    if (m_abort)
        return E_ABORT;
    if (statusCode == BINDSTATUS_BEGINDOWNLOADDATA || statusCode == BINDSTATUS_DOWNLOADINGDATA ||
        statusCode == BINDSTATUS_ENDDOWNLOADDATA) {
        if (progress > m_bytesSeen) {
            m_bytesSeen = progress;
            m_lastBytesTick = GetTickCount64();
        }
    }
    if (statusCode == BINDSTATUS_DOWNLOADINGDATA || statusCode == BINDSTATUS_ENDDOWNLOADDATA) {
        // Under Wine these reports come only when the reads catch up with the host, and an abort
        // at the end is ignored: the downloader checks the file's size again afterwards.
        if (progress > m_byteLimit || progressMax > m_byteLimit)
            return Refuse(E_ABORT);
        if (progressMax > m_announcedBytes)
            m_announcedBytes = progressMax;
    }
    if (progressMax != 0 && m_statusCallback)
        m_statusCallback(kDownloadProgress, static_cast<double>(progress) / static_cast<double>(progressMax));
    return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnStopBinding(HRESULT result, LPCWSTR)
{
    m_stopResult = result;
    m_stopped = true;
    ReleaseInterface(m_binding);
    return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::GetBindInfo(DWORD* bindFlags, BINDINFO* bindInfo)
{
    // Nothing of the setup in the user's URL cache (a folder tree the user owns), no file of
    // urlmon's anywhere, and never a cached copy instead of the host's.
    if (bindFlags)
        *bindFlags = (*bindFlags & ~BINDF_NEEDFILE) | BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA |
                     BINDF_NOWRITECACHE | BINDF_GETNEWESTVERSION;
    if (bindInfo)
        bindInfo->dwCodePage = CP_UTF8;
    return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM* medium)
{
    const std::lock_guard<std::mutex> lock(m_reportLock);
    if (m_abort || m_failure != S_OK)
        return E_ABORT;
    if (!medium || medium->tymed != TYMED_ISTREAM || !medium->pstm)
        return S_OK;
    return WriteFrom(medium->pstm);
}

HRESULT CWinDownloader::CBindCallback::WriteFrom(IStream* stream)
{
    // Pulled data must be read until the stream has no more for now, or no more arrives.
    char buffer[64 * 1024];
    for (;;) {
        ULONG read = 0;
        const HRESULT result = stream->Read(buffer, sizeof(buffer), &read);
        if (FAILED(result) && result != E_PENDING)
            return Refuse(result);
        if (read > 0) {
            // Never a byte past the limit on disk, whatever the host announced.
            if (read > m_byteLimit - m_written)
                return Refuse(E_ABORT);
            if (m_file == INVALID_HANDLE_VALUE)
                return Refuse(E_HANDLE);
            DWORD written = 0;
            if (!WriteFile(m_file, buffer, read, &written, nullptr) || written != read) {
                const DWORD error = GetLastError();
                return Refuse(error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL);
            }
            m_written += read;
            if (m_written > m_bytesSeen) {
                m_bytesSeen = m_written;
                m_lastBytesTick = GetTickCount64();
            }
        }
        if (result != S_OK || read == 0)
            return S_OK;
    }
}

STDMETHODIMP CWinDownloader::CBindCallback::OnObjectAvailable(REFIID, IUnknown*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CWinDownloader::CBindCallback::GetBindInfoEx(DWORD*, BINDINFO*, DWORD*, DWORD*)
{
    return E_NOTIMPL;
}

// --- downloader ---

CWinDownloader::CWinDownloader(DownloadStatusCallback statusCallback, std::wstring url, std::wstring targetPath,
                               std::vector<ZvTrust::SignerKey> signers, DWORD stallLimitMs, ULONGLONG maxBytes)
    : m_statusCallback(std::move(statusCallback)), m_signers(std::move(signers)), m_stallLimitMs(stallLimitMs),
      m_maxBytes(maxBytes), m_targetPath(std::move(targetPath)), m_url(std::move(url))
{
    m_worker = MakeWorker();
}

CWinDownloader::~CWinDownloader()
{
    if (m_worker) {
        if (!m_workerStarted)
            (void)m_worker->Resume(); // the body sees no run requested and returns at once
        m_worker->Join();
    }
}

bool CWinDownloader::Start()
{
    if (!m_worker || GetCurrentThreadId() == m_worker->GetId())
        return false;
    if (m_workerStarted) {
        if (!m_worker->HasEnded())
            return false;
        m_worker = MakeWorker();
        m_workerStarted = false;
        if (!m_worker)
            return false;
    }
    // The new run writes the same file.
    {
        const std::lock_guard<std::mutex> lock(m_holdLock);
        m_checked.Release();
    }
    m_runRequested = true;
    m_workerStarted = m_worker->Resume();
    if (!m_workerStarted)
        m_runRequested = false;
    return m_workerStarted;
}

void CWinDownloader::ReleaseDownload()
{
    const std::lock_guard<std::mutex> lock(m_holdLock);
    m_checked.Release();
}

bool CWinDownloader::IsDownloadAt(const std::wstring& path)
{
    const std::lock_guard<std::mutex> lock(m_holdLock);
    return m_checked.IsHeldAt(path);
}

void CWinDownloader::DiscardDownload()
{
    const std::lock_guard<std::mutex> lock(m_holdLock);
    m_discarded = true;
    // Deleted by its name only while that name still reaches it: never through a link.
    const bool named = m_checked.IsHeldAt(m_targetPath);
    m_checked.Release();
    if (named)
        DeleteFileW(m_targetPath.c_str());
}

bool CWinDownloader::IsDiscarded()
{
    const std::lock_guard<std::mutex> lock(m_holdLock);
    return m_discarded;
}

std::unique_ptr<CWorkerThread> CWinDownloader::MakeWorker()
{
    auto worker = std::make_unique<CWorkerThread>(&CWinDownloader::DownloadThread, this, kThreadName);
    if (!worker->IsCreated())
        return nullptr;
    return worker;
}

int CWinDownloader::DownloadThread(void* downloader)
{
    auto* self = static_cast<CWinDownloader*>(downloader);
    if (self->m_runRequested)
        self->Run();
    return 0;
}

void CWinDownloader::Report(int code, double value) const
{
    if (m_statusCallback)
        m_statusCallback(code, value);
}

HRESULT CWinDownloader::DownloadOnce(const std::wstring& url)
{
    // Each attempt writes a name of its own, moved to the checked name only when whole: nothing
    // of another attempt ever reaches the file the owner starts.
    const size_t slash = m_targetPath.find_last_of(L'\\');
    const std::wstring attempt = slash == std::wstring::npos ? std::wstring() : MakeDownloadTarget(m_targetPath.substr(0, slash));
    if (attempt.empty())
        return E_FAIL;
    ULONG announced = 0;
    HRESULT result = TransferOnce(url, attempt, &announced);
    if (result == S_OK && !MoveFileExW(attempt.c_str(), m_targetPath.c_str(), MOVEFILE_REPLACE_EXISTING))
        result = HRESULT_FROM_WIN32(GetLastError());
    if (result == S_OK && m_afterTransfer)
        m_afterTransfer();
    if (result == S_OK && !IsWholeDownload(announced))
        result = INET_E_DOWNLOAD_FAILURE;
    const std::lock_guard<std::mutex> lock(m_holdLock);
    // The owner went meanwhile and will start nothing.
    if (result == S_OK && m_discarded)
        result = E_ABORT;
    // An aborted, failed or refused transfer can leave its part behind: nothing of it may be started.
    if (result != S_OK) {
        m_checked.Release();
        DeleteFileW(attempt.c_str());
        DeleteFileW(m_targetPath.c_str());
    }
    return result;
}

HRESULT CWinDownloader::TransferOnce(const std::wstring& url, const std::wstring& file, ULONG* announcedBytes)
{
    auto transfer = std::make_shared<CTransfer>();
    transfer->callback.SetStatusCallback(m_statusCallback);
    transfer->callback.SetByteLimit(m_maxBytes);
    transfer->callback.BeginAttempt();
    transfer->url = url;
    transfer->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!transfer->done)
        return HRESULT_FROM_WIN32(GetLastError());
    // A name of its own that no one made first; no one else opens it while we write.
    const HANDLE part = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (part == INVALID_HANDLE_VALUE)
        return HRESULT_FROM_WIN32(GetLastError());
    transfer->callback.SetFile(part);
    auto* handed = new std::shared_ptr<CTransfer>(transfer);
    const uintptr_t thread = _beginthreadex(nullptr, 0, &TransferThread, handed, CREATE_SUSPENDED, nullptr);
    if (thread == 0) {
        delete handed;
        return E_OUTOFMEMORY;
    }
    CWorkerThread::Describe(reinterpret_cast<HANDLE>(thread), kThreadName);
    const bool resumed = ResumeThread(reinterpret_cast<HANDLE>(thread)) != static_cast<DWORD>(-1);
    // Never joined: a transfer that is given up may never return.
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    if (!resumed) {
        transfer->callback.Abandon(); // the part file is closed and can go
        return E_FAIL; // the suspended thread keeps its share of the transfer; it is small
    }
    for (;;) {
        if (WaitForSingleObject(transfer->done, kWatchIntervalMs) == WAIT_OBJECT_0) {
            *announcedBytes = transfer->callback.GetAnnouncedBytes();
            return transfer->result;
        }
        // The owner went: the run ends now rather than when the transfer does, and keeps nothing
        // the transfer still brings.
        const bool discarded = IsDiscarded();
        if (discarded || GetTickCount64() - transfer->callback.GetLastBytesTick() >= m_stallLimitMs) {
            transfer->callback.Abandon(); // closes the part file: nothing more lands in it
            return discarded ? E_ABORT : INET_E_CONNECTION_TIMEOUT;
        }
    }
}

bool CWinDownloader::IsWholeDownload(ULONG announced)
{
    // A connection that ends before the body's end still gives S_OK and a last data notification,
    // with a length announced or not, chunked or not (under Wine; the documentation promises
    // nothing more). Held from here on, the file must be a whole
    // program by its own headers, signed by a key the build names, and of the announced size.
    {
        const std::lock_guard<std::mutex> lock(m_holdLock);
        if (!m_checked.Check(m_targetPath, m_signers))
            return false;
    }
    const ULONGLONG size = FileSize(m_targetPath);
    return size != 0 && size <= m_maxBytes && (announced == 0 || size == announced);
}

void CWinDownloader::Run()
{
    const HRESULT com = CoInitialize(nullptr);
    Report(kDownloadStarted, 1);
    if (m_targetPath.empty()) {
        Report(kDownloadFailed, 1);
    } else {
        const std::wstring url = ZVCore::StartsWith(m_url, L"file:///") ? m_url : ZVCore::UrlEncodeWide(m_url);
        HRESULT result = E_FAIL;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            result = DownloadOnce(url);
            // Done, or the owner went: neither a pause nor another attempt.
            if (result == S_OK || IsDiscarded())
                break;
            Sleep(kRetryDelayMs);
        }
        if (result == S_OK)
            Report(kDownloadDone, 0);
        else
            Report(kDownloadFailed, static_cast<double>(result));
    }
    if (SUCCEEDED(com))
        CoUninitialize();
}
