#pragma once
// What many puzzles do alike, once: their set-up, taking and giving
// inventory items through their stage, their hints in the caption bar, and
// reading their saved lines.
#include <initializer_list>
#include <memory>
#include <string>

namespace Jorl {
class DDImage;
class Image;
} // namespace Jorl

class ExtSprite;
class MiniGameBase;
class MiniGameStage;

// What every puzzle's constructor does after setting its play rectangle:
// 180 seconds to charge the skip, the help text of its key, and a help
// rectangle of 540 x 154 centred on the play rectangle.
void SetUpPuzzle(MiniGameBase& game, const wchar_t* helpKey);
// The help rectangle's 540 x 154 centred on the play rectangle.
void CentreHelpRect(MiniGameBase& game);

// The picture at the path (without extension), or null when none loads or
// there is no application: a puzzle leaves out what it would draw from it.
std::unique_ptr<Jorl::DDImage> LoadPuzzlePicture(const std::string& path);

// The alpha of a flash drawn again additively over a picture: twice a
// second it swells to half strength and fades, times the panel's fade.
int FlashAlpha(float timer, float fade);

// When the item held on the pointer has exactly this name, uses it up in
// the one order every puzzle keeps: the press counts as using it, its held
// flag is cleared, empty slots go, and the pointer is emptied. False (and
// nothing changed) for another item, none, or no stage: the scene then
// answers a wrong item as it does everywhere.
bool UseHeldItem(MiniGameStage* stage, const std::wstring& name);

// Hands out the item of that name: it comes to the pointer (an item held
// before goes back), the press counts as using it, the hand cursor shows;
// when no slot holds it yet it is added, scrolled to and flies there from
// the last pointer position after the flight's start wait, held until it
// lands; the pointer is emptied again, keeping the item's pictures. False
// when there is no stage or the inventory defines no such item.
bool GiveItem(MiniGameStage* stage, const std::wstring& name);

// The ending of a puzzle that hands out an item: the item given (when the
// inventory defines it) and the win reported, both once per object and
// only with a stage; a puzzle opened again after its win gives nothing.
void GiveItemAndWin(MiniGameBase& game, const std::wstring& name);

// The pointer strictly inside the close button's picture, at the play
// rectangle's top right corner: the puzzles that show its hover picture set
// mCloseHover by it. False without the picture.
bool OverCloseButton(const MiniGameBase& game, int x, int y);
// The same for a puzzle whose frame is not its play rectangle: the frame
// around (frameX, frameY, frameWidth) places the button.
bool OverCloseButton(const MiniGameBase& game, int x, int y, int frameX, int frameY, int frameWidth);

// Sets mCloseHover by OverCloseButton.
void SetCloseHover(MiniGameBase& game, int x, int y);
void SetCloseHover(MiniGameBase& game, int x, int y, int frameX, int frameY, int frameWidth);

// A new sprite node for a puzzle's tree: the picture (owned by the node
// when `owns`, null for a node that only groups or waits), `cells` cels
// side by side, the point of the picture on its place, its place in the
// parent's frame, its alpha.
ExtSprite* NewSprite(Jorl::Image* image, bool owns, int cells, float anchorX, float anchorY, float x, float y,
                     int alpha = 255);

// The text of the key in the scene's caption bar: only with a stage, a
// caption bar and the text table.
void ShowCaption(MiniGameStage* stage, const wchar_t* key);

// Reads up to `count` decimal integers separated by white space from the
// start of the line, as a scan of "%d %d ..." does: each may have a sign;
// reading stops at the first thing that is not one, or at one that does
// not fit an int. Returns how many were read; the rest of `values` is left
// as it was.
int ScanIntegers(const std::wstring& line, int* values, int count);
// The line holds exactly `count` such integers and nothing else but white
// space: a longer line, another puzzle's among them, is not taken for one.
bool ReadIntegers(const std::wstring& line, int* values, int count);
// Every value is one of the pieces or `empty`, and each piece is there
// exactly once: an arrangement the moves of a puzzle could have made.
bool PlacesEachOnce(const int* values, int count, std::initializer_list<int> pieces, int empty);

// The words a puzzle saves in place of its position, each the whole line:
// "Locked" while it waits for its item, "Opened" between its solved picture
// and the click that ends it. A puzzle that refuses a saved line that is
// not "Locked" takes its start with the item in place: the line was saved
// after the item went in, and the player has it no more.
inline constexpr wchar_t kLockedLine[] = L"Locked";
inline constexpr wchar_t kOpenedLine[] = L"Opened";
// Whether the line is "Locked". With `count`, a puzzle that counts what it
// has been brought also takes a line that begins with the word: the word,
// however long, then the count, which reads as 0 when there is none.
bool ReadLockedLine(const std::wstring& line, int* count = nullptr);
bool IsOpenedLine(const std::wstring& line);
