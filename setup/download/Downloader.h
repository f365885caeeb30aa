// The downloader interface and the status codes it reports.
#pragma once

#include <functional>
#include <string>

enum DownloadStatus : int {
    kDownloadStarted = 1001,  // value 1
    kDownloadProgress = 1002, // value: bytes so far / total, 0 to 1
    kDownloadDone = 1003,     // value 0 (the final result)
    kDownloadFailed = 1004,   // value: the last failing HRESULT (signed), or 1 for an empty target path
    kDownloadRestart = 1005,  // sent by nothing; a receiver answers it by starting again
};

// Called on the download's worker thread with a status code and its value. A window owner
// must not touch its controls here: it posts code and value to its window and handles them
// on the UI thread.
using DownloadStatusCallback = std::function<void(int code, double value)>;

class CDownloader {
public:
    virtual ~CDownloader() = default;
    // Starts one download run; false while a run is in progress or when no thread could be made.
    [[nodiscard]] virtual bool Start() = 0;
    // After 1003: lets go of the downloaded file, held unchangeable since its check, once the
    // owner has started it (or will not).
    virtual void ReleaseDownload() {}
    // After 1003, right before the start: whether path still reaches the held file, through no
    // link. The owner starts the file by that name only then.
    [[nodiscard]] virtual bool IsDownloadAt(const std::wstring& path) { return false; }
    // The owner will start nothing: lets go of the downloaded file and deletes it, and a run in
    // progress keeps nothing it brings.
    virtual void DiscardDownload() {}
};
