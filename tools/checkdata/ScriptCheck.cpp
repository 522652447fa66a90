/*
 * Reads every `.xml` file directly in a data folder into an element tree, keeps those whose root
 * is `level` as scenes keyed by file stem, and checks their scripts. CollectNames first gathers
 * each scene's objects and their states, its procedures, and the `open_minigame` commands placed
 * inside object states. Only then does Checker walk each scene, so a reference to another scene
 * resolves against the full map. Checker checks command and condition names, the if/then/else
 * shape, operand counts, and that the objects, states and procedures named exist, then checks that
 * each puzzle's win block switches its opener off. Problems come back as text lines of the form
 * "file:line: message".
 */
#include "tools/checkdata/ScriptCheck.h"

#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/scene/ScriptCommand.h"
#include "game/scene/ScriptCondition.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace Jorl::DataCheck {
namespace {

// A scene file as a tree; deeper elements than the game reads are cut.
struct Element {
    std::wstring name;
    std::map<std::wstring, std::wstring> attributes;
    // The parser's line number when the start tag was read; every problem message quotes it.
    int line = 0;
    std::vector<Element> children;

    // A missing attribute reads as an empty string, so callers cannot tell it from an empty value;
    // Has tells them apart.
    std::wstring Attribute(const wchar_t* key) const
    {
        auto it = attributes.find(key);
        return it == attributes.end() ? std::wstring() : it->second;
    }
    bool Has(const wchar_t* key) const { return attributes.count(key) != 0; }
};

// At most this many elements may be open at once while reading; one more start tag fails the whole
// file.
constexpr int kMaxDepth = 200;

// Fills root and returns true, or sets error and returns false when the file cannot be opened,
// nests too deeply or fails to parse.
bool ReadTree(const std::string& path, Element& root, std::string& error)
{
    XMLParser parser;
    if (!parser.Open(path)) {
        error = "cannot be read";
        return false;
    }
    // Stack of the open elements, pointing into their parents' children. A parent's children
    // vector only grows while that parent is on top, after its earlier children have been popped,
    // so no pointer on the stack is left dangling by a reallocation.
    std::vector<Element*> open;
    XMLToken token;
    while (parser.NextToken(&token)) {
        if (token.mType == XMLToken::TYPE_START) {
            Element e{token.mValue, token.mAttributes, parser.GetLineNumber(), {}};
            if (open.empty()) {
                root = std::move(e);
                open.push_back(&root);
            } else if (int(open.size()) < kMaxDepth) {
                open.back()->children.push_back(std::move(e));
                open.push_back(&open.back()->children.back());
            } else {
                error = "nests too deeply";
                return false;
            }
        } else if (token.mType == XMLToken::TYPE_END && !open.empty()) {
            open.pop_back();
        }
    }
    // A parse failure discards the partial tree and quotes the line the parser stopped on.
    if (parser.HasFailed()) {
        error = "line " + std::to_string(parser.GetLineNumber()) + ": " + WStringToUtf8(parser.GetErrorText());
        return false;
    }
    return true;
}

// An `open_minigame` in a block of an object's state: the state is the
// puzzle's opener.
struct Opener {
    const Element* command;
    std::wstring object;
    std::wstring state;
};

// What names a scene offers its scripts.
struct Scene {
    std::string file;
    Element root;
    std::map<std::wstring, std::set<std::wstring>> objects; // object -> its states
    std::set<std::wstring> procedures;
    // Pointers into the tree survive the Scene being moved into the map, because moving a vector
    // keeps its elements in place and none of these points at the root itself. emplace keeps the
    // first of two procedures with the same name.
    std::map<std::wstring, const Element*> procedureElements;
    std::vector<Opener> openers;
    // object -> state -> the mini-games its blocks open
    std::map<std::wstring, std::map<std::wstring, std::set<std::wstring>>> opens;
};

// Every element of a block and of the blocks inside it.
void ForEachStep(const Element& block, const std::function<void(const Element&)>& visit)
{
    // Depth-first and pre-order: each step is visited before anything nested in it; the block
    // itself is not visited.
    for (const Element& step : block.children) {
        visit(step);
        ForEachStep(step, visit);
    }
}

// Only an `open_minigame` somewhere inside a direct `state` child of the object counts as an
// opener; `opens` records the puzzles per object and state for the reopen test in CheckOpeners.
void CollectOpeners(const Element& object, Scene& scene)
{
    const std::wstring objectName = object.Attribute(L"name");
    for (const Element& state : object.children) {
        if (state.name != L"state")
            continue;
        const std::wstring stateName = state.Attribute(L"name");
        ForEachStep(state, [&](const Element& step) {
            if (step.name != L"open_minigame")
                return;
            scene.openers.push_back({&step, objectName, stateName});
            scene.opens[objectName][stateName].insert(step.Attribute(L"name"));
        });
    }
}

// Recurses through everything except objects, procedures and `clues_list`, so an object nested
// inside another element is still found, but nothing inside an object or a procedure is searched
// for further names.
void CollectNames(const Element& e, Scene& scene)
{
    for (const Element& child : e.children) {
        if (child.name == L"object") {
            // operator[] creates the entry even for an object without states, so it still counts
            // as existing; objects of the same name pool their states.
            auto& states = scene.objects[child.Attribute(L"name")];
            for (const Element& state : child.children)
                if (state.name == L"state")
                    states.insert(state.Attribute(L"name"));
            CollectOpeners(child, scene);
        } else if (child.name == L"procedure") {
            scene.procedures.insert(child.Attribute(L"name"));
            scene.procedureElements.emplace(child.Attribute(L"name"), &child);
        } else if (child.name != L"clues_list") {
            // The scene reader finds objects and procedures at any depth.
            CollectNames(child, scene);
        }
    }
}

// Borrows the scene map and the problem list, which must outlive it; mScene names the scene being
// checked between CheckScene calls.
class Checker {
public:
    Checker(const std::map<std::wstring, Scene>& scenes, std::vector<std::string>& problems)
        : mScenes(scenes), mProblems(problems)
    {
    }

    void CheckScene(const Scene& scene)
    {
        // Set before Walk, because every check and every Report reads it.
        mScene = &scene;
        Walk(scene.root);
        CheckOpeners(scene);
    }

private:
    void Report(const Element& e, const std::string& text)
    {
        mProblems.push_back(mScene->file + ":" + std::to_string(e.line) + ": " + text);
    }

    static std::string Quoted(const std::wstring& s) { return "\"" + WStringToUtf8(s) + "\""; }

    // A won puzzle must not be won again: several puzzles complete at once
    // when reopened or restored after a win. So the block run on a win
    // switches the opener to a state that does not open the puzzle, and
    // does not unload the puzzle there: that would delete it in the middle
    // of its closing fade, and an unloaded puzzle is not saved, so the next
    // open would make it fresh and winnable again.
    void CheckOpeners(const Scene& scene)
    {
        // An `open_minigame` counts as placed in a state only if this very element, compared by
        // address, is among the collected openers.
        for (const Element* e : AllElements(scene.root))
            if (e->name == L"open_minigame" &&
                std::none_of(scene.openers.begin(), scene.openers.end(),
                             [&](const Opener& o) { return o.command == e; }))
                Report(*e, "\"open_minigame\" outside the states of an object: nothing can switch it off once "
                          "its puzzle is won");
        for (const Opener& opener : scene.openers) {
            const std::wstring game = opener.command->Attribute(L"name");
            const std::wstring onWin = opener.command->Attribute(L"on_win");
            bool switchedOff = false;
            // The win procedure's steps and those of every procedure it calls, flattened, with
            // both branches of each `if` included, so a toggle inside a branch counts as switching
            // the opener off. An absent or unknown `on_win` yields no steps, so its opener is
            // reported.
            for (const Element* step : WinSteps(scene, onWin)) {
                if (step->name == L"unload_minigame" && step->Attribute(L"name") == game)
                    Report(*step, "the win block " + Quoted(onWin) + " unloads its own puzzle " + Quoted(game) +
                                      ": deleted in its closing fade and not saved, it is made fresh and "
                                      "winnable again");
                if (step->name != L"toggle_object_state" || step->Attribute(L"object") != opener.object)
                    continue;
                const std::wstring level = step->Attribute(L"level");
                // A toggle naming another scene's level acts elsewhere and is skipped; an empty
                // level, or one equal to this file's stem, means this scene.
                if (!level.empty() && Utf8ToWString(std::filesystem::path(scene.file).stem().string()) != level)
                    continue;
                const std::wstring state = step->Attribute(L"state");
                auto object = scene.opens.find(opener.object);
                // The target state reopens the puzzle when any of its blocks opens the same game.
                const bool reopens = object != scene.opens.end() && object->second.count(state) &&
                                     object->second.at(state).count(game);
                // For example, with `chest` in state `closed` opening `lock`, a toggle of `chest`
                // to `open` switches it off unless `open` also opens `lock`; a toggle back to
                // `closed` never counts.
                switchedOff = switchedOff || (state != opener.state && !reopens);
            }
            if (!switchedOff)
                Report(*opener.command, "the win block " + Quoted(onWin) + " does not switch the opener " +
                                            Quoted(opener.object) + " off: the won puzzle " + Quoted(game) +
                                            " opens again");
        }
    }

    // The steps a win block runs, with the procedures it calls.
    std::vector<const Element*> WinSteps(const Scene& scene, const std::wstring& procedure)
    {
        // A worklist handled last-in first-out; `seen` stops cycles and repeated calls, and a name
        // with no procedure adds no steps.
        std::vector<const Element*> steps;
        std::set<std::wstring> seen;
        std::vector<std::wstring> todo = {procedure};
        while (!todo.empty()) {
            const std::wstring name = todo.back();
            todo.pop_back();
            auto it = scene.procedureElements.find(name);
            // The name is marked as seen before the lookup, so an unknown name is also tried only
            // once.
            if (!seen.insert(name).second || it == scene.procedureElements.end())
                continue;
            ForEachStep(*it->second, [&](const Element& step) {
                steps.push_back(&step);
                if (step.name == L"exec_procedure")
                    todo.push_back(step.Attribute(L"name"));
            });
        }
        return steps;
    }

    // Every element below the root; the root itself is left out.
    static std::vector<const Element*> AllElements(const Element& root)
    {
        std::vector<const Element*> all;
        ForEachStep(root, [&](const Element& e) { all.push_back(&e); });
        return all;
    }

    // Searches down to the first element named as a block and hands it to CheckBlock, which
    // handles everything inside it; Walk goes no deeper there.
    void Walk(const Element& e)
    {
        static const wchar_t* const kBlocks[] = {L"on_down",  L"on_end",    L"on_hint",    L"on_enter",
                                                 L"on_leave", L"procedure", L"on_complete"};
        for (const Element& child : e.children) {
            if (std::any_of(std::begin(kBlocks), std::end(kBlocks), [&](const wchar_t* b) { return child.name == b; }))
                CheckBlock(child);
            else
                Walk(child);
        }
    }

    void CheckBlock(const Element& block)
    {
        const auto& steps = block.children;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Element& step = steps[i];
            if (step.name == L"if") {
                CheckIf(step);
                // The reader expects exactly `then` and then `else` right after the `if`, as its
                // next two siblings.
                const bool thenFollows = i + 1 < steps.size() && steps[i + 1].name == L"then";
                const bool elseFollows = i + 2 < steps.size() && steps[i + 2].name == L"else";
                if (!thenFollows || !elseFollows)
                    Report(step, "\"if\" is not followed by \"then\" and \"else\": the next elements are taken as "
                                 "its blocks");
                // The reader takes the next two elements as the blocks,
                // whatever their names.
                for (size_t b = i + 1; b < steps.size() && b <= i + 2; ++b)
                    CheckBlock(steps[b]);
                // Skips the two elements taken as branches even when fewer remain; the loop bound
                // then ends the block.
                i += 2;
                continue;
            }
            // A known command's children are not checked as steps; only the unknown-command branch
            // below descends into them.
            const int code = ScriptCommand::CodeFromName(step.name);
            if (code == ScriptCommand::kNone) {
                Report(step, "unknown command " + Quoted(step.name));
                // Its children are read as steps of the block.
                CheckBlock(step);
                continue;
            }
            CheckCommand(step, code);
        }
    }

    void CheckIf(const Element& e)
    {
        // With no child there is no condition to test.
        if (e.children.empty()) {
            Report(e, "\"if\" without a condition: neither block runs");
            return;
        }
        if (e.children.size() > 1)
            Report(e, "\"if\" holds more than one condition: only the first is used");
        // Only the first child is checked, matching the single condition the game uses.
        CheckCondition(e.children[0]);
    }

    void CheckCondition(const Element& e)
    {
        const int code = ScriptCondition::CodeFromName(e.name);
        // Zero for every condition that tests the game's state rather than combining other
        // conditions.
        size_t operands = 0;
        switch (code) {
        case ScriptCondition::kNone:
            Report(e, "unknown condition " + Quoted(e.name) + ": always false");
            return;
        case ScriptCondition::kNot:
            operands = 1;
            break;
        case ScriptCondition::kAnd:
        case ScriptCondition::kOr:
            operands = 2;
            break;
        case ScriptCondition::kObjectInState:
            CheckObjectState(e, e.Attribute(L"level"), e.Attribute(L"object"), e.Attribute(L"state"));
            break;
        default:
            break;
        }
        // For a leaf condition any child is a fault; the else branch reports `not`, `and` and `or`
        // with the wrong count.
        if (operands == 0 && !e.children.empty()) {
            Report(e, Quoted(e.name) + " holds elements: a condition of the game's state is empty");
        } else if (e.children.size() != operands) {
            Report(e, Quoted(e.name) + " needs " + std::to_string(operands) + " operand" +
                          (operands == 1 ? "" : "s") + ", has " + std::to_string(e.children.size()));
        }
        // For example, an `and` holding three conditions is reported as "needs 2 operands, has 3",
        // and only its first two are checked.
        for (size_t i = 0; i < std::min(operands, e.children.size()); ++i)
            CheckCondition(e.children[i]);
    }

    void CheckCommand(const Element& e, int code)
    {
        // Only these commands name things that can be checked; every other known command passes as
        // it stands.
        switch (code) {
        case ScriptCommand::kToggleObjectState:
            CheckObjectState(e, e.Attribute(L"level"), e.Attribute(L"object"), e.Attribute(L"state"));
            break;
        case ScriptCommand::kSetHintObject:
            if (!e.Attribute(L"object").empty())
                CheckObject(e, *mScene, e.Attribute(L"object"));
            break;
        case ScriptCommand::kStartSceneHint:
        case ScriptCommand::kStartFx:
            if (!e.Attribute(L"object").empty())
                CheckObject(e, *mScene, e.Attribute(L"object"));
            break;
        case ScriptCommand::kExecProcedure:
            CheckProcedure(e, e.Attribute(L"name"));
            break;
        case ScriptCommand::kOpenMiniGame:
            // An absent `on_win` is not reported here; CheckOpeners reports the opener as not
            // switched off instead.
            if (e.Has(L"on_win"))
                CheckProcedure(e, e.Attribute(L"on_win"));
            break;
        default:
            break;
        }
    }

    void CheckProcedure(const Element& e, const std::wstring& name)
    {
        // Only procedures of the same scene are looked up.
        if (!mScene->procedures.count(name))
            Report(e, "no procedure " + Quoted(name) + " in this scene");
    }

    // Returns the object's states for the caller's state check, or null once the missing object
    // has been reported.
    const std::set<std::wstring>* CheckObject(const Element& e, const Scene& scene, const std::wstring& name)
    {
        auto it = scene.objects.find(name);
        if (it == scene.objects.end()) {
            Report(e, "no object " + Quoted(name) + " in " + scene.file);
            return nullptr;
        }
        return &it->second;
    }

    void CheckObjectState(const Element& e, const std::wstring& level, const std::wstring& object,
                          const std::wstring& state)
    {
        // A `level` attribute resolves the object in the scene of that file stem; without it the
        // current scene is used.
        const Scene* scene = mScene;
        if (!level.empty()) {
            auto it = mScenes.find(level);
            if (it == mScenes.end()) {
                Report(e, "no scene " + Quoted(level));
                return;
            }
            scene = &it->second;
        }
        const std::set<std::wstring>* states = CheckObject(e, *scene, object);
        if (states && !states->count(state))
            Report(e, "object " + Quoted(object) + " has no state " + Quoted(state));
    }

    const std::map<std::wstring, Scene>& mScenes;
    std::vector<std::string>& mProblems;
    const Scene* mScene = nullptr;
};

} // namespace

// Reads only the folder's top level, not its subfolders.
std::vector<std::string> CheckScripts(const std::string& dataFolder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> problems;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dataFolder, ec))
        if (entry.path().extension() == ".xml" && entry.is_regular_file(ec))
            files.push_back(entry.path());
    // A failure left in ec is added as a single problem, and the files that were found are still
    // checked.
    if (ec)
        problems.push_back(dataFolder + ": " + ec.message());
    // Sorted so that reading problems come out in file-name order.
    std::sort(files.begin(), files.end());

    std::map<std::wstring, Scene> scenes;
    for (const fs::path& path : files) {
        Scene scene;
        scene.file = path.filename().string();
        std::string error;
        if (!ReadTree(path.string(), scene.root, error)) {
            problems.push_back(scene.file + ": " + error);
            continue;
        }
        // Files with another root element are read only so that their parse errors are reported.
        if (scene.root.name != L"level")
            continue;
        CollectNames(scene.root, scene);
        // Keyed by file stem, which is what a script's `level` attribute names.
        scenes.emplace(Utf8ToWString(path.stem().string()), std::move(scene));
    }
    // Checking starts only once every scene has been collected, so references across scenes see
    // all of them.
    Checker checker(scenes, problems);
    for (const auto& [name, scene] : scenes)
        checker.CheckScene(scene);
    return problems;
}

} // namespace Jorl::DataCheck
