#pragma once
// One object of a type for the whole process, made on first use. Owners
// delete it at shutdown and tests between cases; the next use makes a new
// one. A type with a private constructor names Singleton<T> its friend.
namespace Jorl {

template <class T>
class Singleton {
public:
    static T* Get()
    {
        if (!sInstance)
            sInstance = new T();
        return sInstance;
    }
    static bool Exists() { return sInstance != nullptr; }
    static void Delete()
    {
        T* instance = sInstance;
        sInstance = nullptr; // the destructor may ask for it again
        delete instance;
    }
    // For an object deleted by another owner: forgets it when it is the one held.
    static void Forget(const T* object)
    {
        if (sInstance == object)
            sInstance = nullptr;
    }

private:
    static inline T* sInstance = nullptr;
};

} // namespace Jorl
