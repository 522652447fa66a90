#pragma once
// Writes the files the game keeps for its players: UTF-8 after a byte-order
// mark, every line ending in CR LF, values escaped so that any text the
// player typed reads back as it was. The whole text is built in memory and
// goes to disk in one atomic step, the file it replaces kept as ".bak".
//
//   Jorl::XMLWriter w;
//   w.Write("<player name=\"" + Jorl::XMLEscape(name) + "\" />\n");
//   if (!w.Commit(path)) report(w.GetErrorText());
#include <string>

namespace Jorl {

// A value as it stands between quotes or as text: '&', '<', '>', '"', '\''
// and control characters as references, the rest as UTF-8 (a unit of a
// broken pair as U+FFFD).
std::string XMLEscape(const std::wstring& value);

class XMLWriter {
public:
    XMLWriter();

    // Markup, already UTF-8 with its values escaped; each "\n" is written
    // as CR LF.
    void Write(const std::string& markup);
    // The text so far, byte-order mark included.
    const std::string& GetText() const { return mText; }
    // Replaces the file at `path` with the text, keeping the old one as
    // "<path>.bak" (without keepBackup the backup stays as it is: the old
    // file is not worth keeping). False, with the file untouched, when any
    // step failed.
    bool Commit(const std::string& path, bool keepBackup = true);
    const std::string& GetErrorText() const { return mErrorText; }

private:
    std::string mText;
    std::string mErrorText;
};

} // namespace Jorl
