#pragma once
// Setting files aside without deleting them.
#include <string>
#include <vector>

namespace Jorl::Platform {

// True when anything (file, folder or link) is at the path; links are not
// followed.
bool EntryExists(const std::string& path);

// The names of every entry of the folder but "." and "..", in no order,
// each as it stands (no case folding, links not followed): one listing in
// place of an EntryExists per name. False when the folder cannot be listed.
bool ListEntryNames(const std::string& folder, std::vector<std::string>* names);

// Moves the entry `name` of `folder` (a file, a link or a folder) into
// `folder/subfolder/`, creating the sub-folder (private to the user) when
// missing. `folder` may itself be a link; links in it are moved as links,
// never followed, and a sub-folder that is a link is refused. Nothing in
// the sub-folder is replaced: when the name is taken, ".1", ".2", ... is
// appended. An empty, relative or root folder, a name that is not a plain
// file name and the sub-folder itself are refused. True when the entry was
// moved.
bool MoveIntoSubfolder(const std::string& folder, const std::string& name, const std::string& subfolder);

// Gives the regular file `from` the second name `to` (a hard link), so that
// the file is never missing under either name. False when `from` is not a
// regular file (links are not followed) or `to` is taken.
bool AddSecondName(const std::string& from, const std::string& to);

} // namespace Jorl::Platform
