#pragma once
// Resource lists: named images, sounds and fonts described by XML elements,
// gathered into groups, loaded one resource per step and handed out by id.
// The application base owns one; the game loads its pictures, sounds and
// fonts by other means.
//
// A caller opens a list with an XMLParser, attaches it (mParser), selects a
// group with StartLoadingGroup and lets ReadSection read the elements of
// one section (the parser stands after the section's start tag). Loading
// is resumable: StartLoadingGroup, then one LoadNextResource per step until
// it gives false, then HadError; or LoadGroup for all at once.
//
// Lives with the application base because it makes image and system fonts
// and loads through the application's shared images and sound manager.
// Used from one thread at a time.
#include "engine/image/CelAnimation.h"
#include "engine/image/SharedImage.h"

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Jorl {

class Font;
class JorlAppBase;
class MemoryImage;
class SoundManager;
class XMLParser;
struct XMLToken;

// Thrown by the getters with the manager's error text.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(const std::string& what) : mWhat(what) {}
    ResourceManagerException(const ResourceManagerException&) = default;
    // The message, also where the error is caught as any exception.
    const char* what() const noexcept override { return mWhat.c_str(); }
    std::string mWhat;
};

// Fills the list with the integers of a comma-separated text.
void ParseIntList(const std::wstring& text, std::vector<int>& list);

class ResourceManager {
public:
    struct BaseRes {
        enum Type { TYPE_IMAGE = 0, TYPE_SOUND = 1, TYPE_FONT = 2 };

        int mType = TYPE_IMAGE;
        std::string mId;
        std::string mGroup;
        std::string mPath;
        std::map<std::wstring, std::wstring> mAttributes;
        // "!program": the program supplies the resource; loading passes over it.
        bool mFromProgram = false;

        explicit BaseRes(int type) : mType(type) {}
        virtual ~BaseRes() = default;
        // Lets go of the loaded resource; the record stays.
        virtual void DeleteResource() {}
    };

    struct ImageRes : BaseRes {
        SharedImageHandle mImage;
        std::string mAlphaImagePath;
        std::string mAlphaGridPath;
        std::string mVariant;
        bool mPalettise = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mNoBits = false;
        bool mMinSubdivide = false;
        int mRows = 1;
        int mCols = 1;
        int mTotal = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        CelAnimation mAnimation;

        ImageRes() : BaseRes(TYPE_IMAGE) {}
        void DeleteResource() override;
    };

    struct SoundRes : BaseRes {
        int mSoundId = -1;
        double mVolume = -1.0; // negative: not given
        int mPan = 0;
        SoundManager* mSoundManager = nullptr; // the manager that holds the id

        SoundRes() : BaseRes(TYPE_SOUND) {}
        void DeleteResource() override;
    };

    struct FontRes : BaseRes {
        Font* mFont = nullptr;             // owned
        MemoryImage* mFontImage = nullptr; // owned: the picture of a single-image font
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int mSize = 0;

        FontRes() : BaseRes(TYPE_FONT) {}
        ~FontRes() override;
        void DeleteResource() override;
    };

    using ResMap = std::map<std::string, BaseRes*>;
    using ResList = std::list<BaseRes*>;

    std::set<std::string> mLoadedGroups;
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    XMLParser* mParser = nullptr; // not owned
    std::string mErrorText;
    bool mHadError = false;
    JorlAppBase* mApplication;
    std::string mCurrentGroup;
    std::string mDefaultPath;
    std::string mIdPrefix;
    bool mAllowMissingProgramResources = false;
    bool mAllowRedefinition = false;
    bool mLastWasDuplicate = false;
    std::map<std::string, ResList> mGroupLists;
    ResList* mCurrentList = nullptr;
    ResList::iterator mLoadCursor;

    explicit ResourceManager(JorlAppBase* application);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Virtual operations, in their fixed order.
    virtual bool ReadCommonAttributes(const XMLToken& token, BaseRes* res, ResMap& map);
    virtual bool ReadSoundElement(const XMLToken& token);
    virtual bool ReadImageElement(const XMLToken& token);
    virtual bool ReadFontElement(const XMLToken& token);
    virtual bool ReadSetDefaultsElement(const XMLToken& token);
    virtual bool ReadSection();
    virtual void DeleteGroup(const std::string& group);
    virtual void DeleteMapGroup(ResMap& map, const std::string& group);
    virtual bool LoadImageRes(ImageRes* res);
    virtual bool LoadFontRes(FontRes* res);
    virtual bool LoadSoundRes(SoundRes* res);
    virtual ~ResourceManager();
    virtual bool LoadNextResource();
    virtual void ResourceLoaded(BaseRes* res);
    virtual void StartLoadingGroup(const std::string& group);
    virtual bool LoadGroup(const std::string& group);
    virtual SharedImageHandle GetImageOrThrow(const std::string& id);
    virtual int GetSoundOrThrow(const std::string& id);
    // The font stays the manager's.
    virtual Font* GetFontOrThrow(const std::string& id);

    std::string GetErrorText() const { return mErrorText; }
    bool HadError() const { return mHadError; }
    // Records the first error since the last clear, with the parser's line
    // and file; always false.
    bool Fail(const std::string& message);
    Font* GetLoadedFont(const std::string& id);
    bool ApplyAlphaImage(ImageRes* res, MemoryImage* image);
    bool ApplyAlphaGrid(ImageRes* res, MemoryImage* image);
    void DeleteMap(ResMap& map);

private:
    void ClearError();
    // The record's alpha image and grid, into the picture it makes; false
    // after a Fail.
    bool ApplyAlphaFiles(ImageRes* res, DDImage* image);
    // What each record does to the picture it shares: alpha flags, surface,
    // palette form, texture flags, animation, cels, releasing the pixels.
    static void TreatImage(const ImageRes& res, DDImage& image);
    // Where a new record goes: the current list, else the current group's.
    ResList& ListForNewRecords();
    // The existing record of a redefined id takes the new path and attributes.
    template <typename Res>
    Res* ReadRecord(const XMLToken& token, ResMap& map);
};

} // namespace Jorl
