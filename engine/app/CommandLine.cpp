// The program's command line: demo recording and playback, screen-saver
// mode, the working folder and an immediate crash. Any other parameter is a
// fatal error.
#include "engine/app/AppBase.h"
#include "engine/platform/crash/CrashSignals.h"

#include "engine/platform/files/FileSearch.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/util/Folders.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"

#include <cstdlib>
#include <set>

namespace Jorl {

namespace {

// "<prefix><digits>.dmo" -> the number, or -1.
int NumberedDemoNumber(const std::string& name, const std::string& prefix)
{
    // The name must be longer than prefix plus extension, so at least one character is left for
    // the digits.
    static const std::string kExtension = ".dmo";
    if (name.size() <= prefix.size() + kExtension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
        return -1;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - kExtension.size());
    // At most nine digits keeps the number within int range for atoi; leading zeros are accepted,
    // so "demo007.dmo" with prefix "demo" gives 7, the same as "demo7.dmo".
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(digits.c_str());
}

// The folder numbered demos are written to: the application-data folder,
// or the working folder when there is none.
std::string NumberedDemoFolder()
{
    std::string folder = GetAppDataFolder();
    return folder.empty() ? std::string("./") : folder;
}

} // namespace

// A leading slash, a colon as the second character, or a backslash as the third marks a name as
// absolute; anything else is relative.
bool IsRelativeDemoName(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    if (name.size() >= 3 && name[2] == '\\')
        return false;
    return true;
}

// Returns the highest number among matching files, or 0 when there are none. With deleteOldest it
// removes only the lowest-numbered file, and only once the count reaches keep. For example, files
// 3 to 7 with keep 5 lose number 3 and the call returns 7.
int ScanNumberedDemoFiles(const std::string& folder, const std::string& prefix, int keep, bool deleteOldest)
{
    std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::set<int> numbers;
    for (const Platform::FoundFile& found : Platform::FindFiles(base + prefix + "*.dmo")) {
        if (found.mIsFolder)
            continue;
        int number = NumberedDemoNumber(found.mName, prefix);
        if (number >= 0)
            numbers.insert(number);
    }
    if (numbers.empty())
        return 0;
    if (deleteOldest && int(numbers.size()) >= keep)
        Platform::DeleteFile(base + FormatString("%s%d.dmo", prefix.c_str(), *numbers.begin()));
    return *numbers.rbegin();
}

void JorlAppBase::ParseCommandLine()
{
    // The shell has split the line already; put it back together in the
    // form the parameter parser reads, quoting what holds a blank.
    std::string text;
    for (const std::string& arg : mCommandLineArgs) {
        if (!text.empty())
            text += ' ';
        // Quoting keeps an argument with blanks as a single token for the parser below.
        if (arg.empty() || arg.find(' ') != std::string::npos)
            text += '"' + arg + '"';
        else
            text += arg;
    }
    if (!text.empty())
        ParseCommandLineText(text);
    // Set even when there were no arguments to parse.
    mCommandLineDone = true;
}

void JorlAppBase::ParseCommandLineText(const std::string& text)
{
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool afterEquals = false;
    // Quotes toggle a quoted run, and the closing quote ends the token. Everything after '=' goes
    // to the value. For -demofile="my run.dmo" the name is "-demofile" and the value is "my
    // run.dmo", blank included.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool end = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            end = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            end = true;
        } else if (c == '=') {
            afterEquals = true;
        } else if (afterEquals) {
            value += c;
        } else {
            name += c;
        }
        // The last character ends the pending token even without a trailing blank.
        if (i + 1 == text.size())
            end = true;
        // An empty name is skipped, so doubled blanks, or a blank after a closing quote, cause no
        // call.
        if (end && !name.empty()) {
            HandleCommandLineParam(name, value);
            name.clear();
            value.clear();
            afterEquals = false;
        }
    }
}

void JorlAppBase::HandleCommandLineParam(const std::string& name, const std::string& value)
{
    // -play and -record each clear the other's flag, so the later one on the line wins.
    if (name == "-play") {
        mDemo.mPlaying = true;
        mDemo.mRecording = false;
    } else if (name == "-recnum") {
        int keep = std::atoi(value.c_str());
        // A missing, non-numeric or non-positive count falls back to keeping 5 recordings.
        if (keep < 1)
            keep = 5;
        std::string folder = NumberedDemoFolder();
        // The new recording is numbered one above the highest existing one, or 1 when there is
        // none.
        int number = ScanNumberedDemoFiles(folder, mDemo.mFilePrefix, keep, true) + 1;
        mDemo.mFileName = FormatString("%s%d.dmo", mDemo.mFilePrefix.c_str(), number);
        if (IsRelativeDemoName(mDemo.mFileName))
            mDemo.mFileName = folder + mDemo.mFileName;
    } else if (name == "-playnum") {
        // A value of 1, or none, picks the newest recording. With a highest number of 8 and
        // -playnum=3, back is 2 and the file is number 6.
        int back = std::max(std::atoi(value.c_str()) - 1, 0);
        std::string folder = NumberedDemoFolder();
        // Deletion is off here, so back is passed only to fill the parameter.
        int highest = ScanNumberedDemoFiles(folder, mDemo.mFilePrefix, back, false);
        // Played from the folder the numbered recordings are written to.
        mDemo.mFileName = folder + FormatString("%s%d.dmo", mDemo.mFilePrefix.c_str(), highest - back);
        mDemo.mRecording = false;
        mDemo.mPlaying = true;
    } else if (name == "-record") {
        mDemo.mRecording = true;
        mDemo.mPlaying = false;
    } else if (name == "-demofile") {
        mDemo.mFileName = value;
        // A relative name is placed under the application-data folder.
        if (IsRelativeDemoName(mDemo.mFileName))
            mDemo.mFileName = GetAppDataFolder() + mDemo.mFileName;
    } else if (name == "-crash") {
        // Ends the program through the crash handling, as a real fault would.
        Platform::RaiseFatalFault();
    } else if (name == "-screensaver") {
        mScreenSaverMode = true;
    } else if (name == "-changedir") {
        mProgramFolder = value;
    } else {
        // Any unrecognised name shows an error box and ends the program with status 1.
        ShowFatalErrorBox(GetString("INVALID_COMMANDLINE_PARAM", L"Invalid command line parameter: ") +
                          StringToWString(name));
        Exit(1);
    }
}

} // namespace Jorl
