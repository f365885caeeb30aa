#pragma once
// Test helpers: a scratch skin folder, a processor-time check and the debug log.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/ThreadTime.h"
#include "ImageBytes.h"
#include "render/UIImageInfo.h"
#include "render/UIRender.h"
#include "utils/UIWorkCounts.h"

// Refusals only: they take a few milliseconds of the thread's time.
constexpr ULONGLONG kRefusalMs = 1500;

struct ImageDeleter {
    void operator()(ZvUI::UIImageInfo* image) const { ZvUI::CUIRender::FreeImage(image, true); }
};
using ImagePtr = std::unique_ptr<ZvUI::UIImageInfo, ImageDeleter>;

// A fresh folder under %TEMP% that is the resource folder while the object lives.
class ScratchSkin {
public:
    ScratchSkin();
    ScratchSkin(const ScratchSkin&) = delete;
    ScratchSkin& operator=(const ScratchSkin&) = delete;
    ~ScratchSkin();

    void Write(const std::wstring& name, const Bytes& bytes) const;
    void WriteText(const std::wstring& name, const std::string& utf8) const;
    const std::wstring& Folder() const { return m_folder; }

private:
    std::wstring m_folder;
};

// Milliseconds of the calling thread's processor time since construction: what a case cost,
// whatever else the machine is doing.
using thread_time::Stopwatch;

// What the framework counted as done, by kind, since construction: what a case cost, whatever
// the machine's speed.
class WorkSince {
public:
    WorkSince()
    {
        for (int kind = 0; kind < ZvUI::work_count::kKinds; ++kind)
            m_start[kind] = ZvUI::work_count::Read(static_cast<ZvUI::work_count::Kind>(kind));
    }
    unsigned long long Of(ZvUI::work_count::Kind kind) const { return ZvUI::work_count::Read(kind) - m_start[kind]; }

private:
    unsigned long long m_start[ZvUI::work_count::kKinds] = {};
};

// Empty when the work since `work` is what `builds` layouts within the window's budget may ask
// for (each charges at most the budget, and lays out, measures and makes the fonts of what that
// buys a few times over, and visits its maps in proportion to the skin's bytes), else what went
// past.
std::string PastBuildWork(const WorkSince& work, int builds = 1, size_t skinBytes = 0);

// The refusals OutputDebugString raised while the object lived (the wide and the narrow form).
class DebugLog {
public:
    DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
    ~DebugLog();

    // A line that names a refusal and holds `part`.
    bool Has(const std::wstring& part) const { return Count(part) > 0; }
    // The lines that do (a line may come in its wide and its narrow form).
    int Count(const std::wstring& part) const;

private:
    static std::vector<std::wstring>& Lines();
    static LONG CALLBACK Catch(EXCEPTION_POINTERS* info);
    PVOID m_handler;
};
