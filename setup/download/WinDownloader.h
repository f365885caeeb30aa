// The downloader on urlmon: one file fetched as an asynchronous stream on a worker thread.
#pragma once

#include "download/CheckedDownload.h"
#include "download/Downloader.h"
#include "util/WorkerThread.h"

#include "SignerCheck.h"

#include <windows.h>
#include <urlmon.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The most a download may bring: the full setup is tens of MB, and a host that sends without end
// must not fill the user's disk.
constexpr ULONGLONG kMaxDownloadBytes = 2ULL << 30;
// An attempt that receives no new bytes for this long is given up: urlmon itself waits on a
// silent host, a host that never answers and a redirect loop for ever.
constexpr DWORD kStallLimitMs = 30000;

class CWinDownloader : public CDownloader {
public:
    // Progress and bytes of one transfer, written by us into its part file. Lives as long as the
    // transfer and its urlmon thread keep it, so it is not reference counted.
    class CBindCallback : public IBindStatusCallbackEx {
    public:
        CBindCallback() = default;
        virtual ~CBindCallback();
        CBindCallback(const CBindCallback&) = delete;
        CBindCallback& operator=(const CBindCallback&) = delete;

        void SetStatusCallback(DownloadStatusCallback callback) { m_statusCallback = std::move(callback); }
        // A transfer announcing or passing more than limit bytes is aborted.
        void SetByteLimit(ULONGLONG limit) { m_byteLimit = limit; }
        [[nodiscard]] ULONGLONG GetByteLimit() const { return m_byteLimit; }
        // Forgets the size announced by the previous attempt; its bytes count from now on.
        void BeginAttempt();
        // The largest total the transfer announced; 0 when it announced none.
        [[nodiscard]] ULONG GetAnnouncedBytes() const { return m_announcedBytes; }
        // GetTickCount64 when the transfer last brought new bytes, or when the attempt began.
        [[nodiscard]] ULONGLONG GetLastBytesTick() const { return m_lastBytesTick; }
        // The part file the bytes go to; the callback closes it.
        void SetFile(HANDLE file) { m_file = file; }
        // Closes the part file: nothing more is written into it.
        void CloseFile();
        // Every later call is answered E_ABORT, reports nothing and writes nothing, also one
        // running meanwhile on urlmon's thread once this returns; the part file is closed.
        void Abandon();
        // On the transfer's thread: asks urlmon to end a transfer that was abandoned or failed here.
        void AbortIfRefused();
        [[nodiscard]] bool HasStopped() const { return m_stopped; }
        // What ended the transfer: our own refusal (write error, byte limit) before urlmon's result.
        [[nodiscard]] HRESULT GetResult() const;

        STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
        STDMETHODIMP_(ULONG) AddRef() override { return 0; }
        STDMETHODIMP_(ULONG) Release() override { return 0; }

        STDMETHODIMP OnStartBinding(DWORD reserved, IBinding* binding) override;
        STDMETHODIMP GetPriority(LONG* priority) override;
        STDMETHODIMP OnLowResource(DWORD reserved) override;
        STDMETHODIMP OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
        STDMETHODIMP OnStopBinding(HRESULT result, LPCWSTR error) override;
        STDMETHODIMP GetBindInfo(DWORD* bindFlags, BINDINFO* bindInfo) override;
        STDMETHODIMP OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) override;
        STDMETHODIMP OnObjectAvailable(REFIID iid, IUnknown* object) override;
        STDMETHODIMP GetBindInfoEx(DWORD* bindFlags, BINDINFO* bindInfo, DWORD* bindFlags2, DWORD* reserved) override;

    private:
        [[nodiscard]] HRESULT Refuse(HRESULT failure);
        [[nodiscard]] HRESULT WriteFrom(IStream* stream);

        DownloadStatusCallback m_statusCallback;
        std::mutex m_reportLock; // an abandoning thread waits for a report or write in progress
        std::atomic<bool> m_abort{false};
        HANDLE m_file = INVALID_HANDLE_VALUE; // under m_reportLock
        ULONGLONG m_written = 0;              // under m_reportLock
        std::atomic<HRESULT> m_failure{S_OK};
        std::atomic<HRESULT> m_stopResult{S_OK};
        std::atomic<bool> m_stopped{false};
        IBinding* m_binding = nullptr; // the transfer's thread only
        bool m_abortAsked = false;     // the transfer's thread only
        std::atomic<ULONG> m_announcedBytes{0};
        std::atomic<ULONGLONG> m_bytesSeen{0};
        std::atomic<ULONGLONG> m_lastBytesTick{0};
        ULONGLONG m_byteLimit = kMaxDownloadBytes;
    };

    // The callback runs on the download's threads, the worker and each attempt's urlmon thread,
    // never two at once (see DownloadStatusCallback). Only a program signed
    // by one of signers counts as downloaded. Tests lower stallLimitMs and maxBytes.
    CWinDownloader(DownloadStatusCallback statusCallback, std::wstring url, std::wstring targetPath,
                   std::vector<ZvTrust::SignerKey> signers, DWORD stallLimitMs = kStallLimitMs,
                   ULONGLONG maxBytes = kMaxDownloadBytes);
    // Waits for a run in progress.
    ~CWinDownloader() override;
    CWinDownloader(const CWinDownloader&) = delete;
    CWinDownloader& operator=(const CWinDownloader&) = delete;

    // Call from the owner's thread, not from the status callback. A run ends with exactly
    // one 1003 or 1004.
    [[nodiscard]] bool Start() override;
    // A run that ended with 1003 holds its file, unchangeable, until this is called (or the next
    // run starts): the owner lets go once the file was started.
    void ReleaseDownload() override;
    [[nodiscard]] bool IsDownloadAt(const std::wstring& path) override;
    void DiscardDownload() override;
    // Tests set it before Start: runs on the download's thread once an attempt's transfer
    // completed and its file took the target's name, before the file is checked and before the
    // run looks whether the owner went.
    void SetAfterTransfer(std::function<void()> hook) { m_afterTransfer = std::move(hook); }

private:
    static int DownloadThread(void* downloader);
    void Run();
    void Report(int code, double value) const;
    [[nodiscard]] HRESULT DownloadOnce(const std::wstring& url);
    // One urlmon transfer into file on a thread of its own, waited for while it brings bytes.
    [[nodiscard]] HRESULT TransferOnce(const std::wstring& url, const std::wstring& file, ULONG* announcedBytes);
    [[nodiscard]] bool IsWholeDownload(ULONG announcedBytes);
    [[nodiscard]] bool IsDiscarded();
    [[nodiscard]] std::unique_ptr<CWorkerThread> MakeWorker();

    DownloadStatusCallback m_statusCallback;
    std::vector<ZvTrust::SignerKey> m_signers;
    DWORD m_stallLimitMs = kStallLimitMs;
    ULONGLONG m_maxBytes = kMaxDownloadBytes;
    std::mutex m_holdLock; // the worker checks and holds, the owner starts or discards
    CCheckedDownload m_checked;
    bool m_discarded = false; // under m_holdLock
    std::wstring m_targetPath;
    std::wstring m_url;
    std::function<void()> m_afterTransfer;
    std::unique_ptr<CWorkerThread> m_worker;
    bool m_workerStarted = false;         // owner's thread only
    std::atomic<bool> m_runRequested{false}; // set before the worker is resumed
};
