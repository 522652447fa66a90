#pragma once
// Files the program writes appear whole or not at all: the data goes to a
// temporary file beside the target, "<target>.unfinished-XXXXXX" (six
// random letters or digits), which is flushed to disk and renamed over the
// target only on Commit. The mark in the name is what tells a leftover of
// a killed writer from a copy the player made beside the file. The
// temporary file is the user's alone; the target gets its access on Commit.
#include "engine/platform/files/FileSystem.h"

#include <cstdio>
#include <functional>
#include <string>

namespace Jorl::Platform {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the temporary file; false when it cannot be created. `access`
    // is who may read the target once committed.
    bool Open(const std::string& path, FileAccess access = FileAccess::UserOnly);
    FILE* Stream() const { return mFile; }
    bool Write(const void* data, size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Flushes, syncs and renames over the target. False (and the target
    // untouched) when any write or step failed. With keepBackup the target
    // replaced stays beside it as "<path>.bak" (a hard link, so the target
    // itself is never missing).
    bool Commit(bool keepBackup = false);
    // The error of the first failed step, as the system words it; empty
    // when none failed.
    const std::string& GetErrorText() const { return mErrorText; }
    // Drops the temporary file; the target stays as it was.
    void Abort();

private:
    FILE* mFile = nullptr;
    std::string mPath;
    std::string mTempPath;
    FileAccess mAccess = FileAccess::UserOnly;
    bool mFailed = false;
    std::string mErrorText;

    void Fail(int error);
};

// Tests only: every AtomicFile of the process accepts that many more bytes
// in all, then fails its writes as a full disk does; negative for no limit.
void SetAtomicFileByteLimitForTests(long long bytes);

// Removes what writers killed before Commit left in `folder`: the
// temporary files Open makes, "<target>.unfinished-XXXXXX", regular files
// readable by the user alone under that one name, for the targets
// `isTarget` accepts. Nothing else is touched, and nothing in sub-folders:
// no name a player gives a copy ("<target>.backup", "<target>.old001")
// carries the mark. Only a program that knows no writer of another copy is
// at work in the folder may call it. Answers how many were removed.
int RemoveLeftoverTemporaryFiles(const std::string& folder, const std::function<bool(const std::string&)>& isTarget);

// Writes the whole contents through an AtomicFile.
bool WriteFileAtomically(const std::string& path, const std::string& contents,
                         FileAccess access = FileAccess::UserOnly);

} // namespace Jorl::Platform
