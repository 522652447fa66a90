#pragma once
// The value tree of the font descriptor language: a value is either one
// token or a parenthesised list of values. Lists own their elements.
#include <memory>
#include <string>
#include <vector>

namespace Jorl {

class DataElement {
public:
    const bool mIsList;

    explicit DataElement(bool isList) : mIsList(isList) {}
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = delete;
    virtual ~DataElement() = default;
    // A deep copy owned by the caller.
    virtual DataElement* Duplicate() const = 0;
};

class SingleDataElement : public DataElement {
public:
    // As tokenised: quote characters kept, escaping backslashes removed.
    std::wstring mToken;

    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(const std::wstring& token) : DataElement(false), mToken(token) {}
    SingleDataElement(const SingleDataElement& other) = default;

    DataElement* Duplicate() const override { return new SingleDataElement(*this); }
};

class ListDataElement : public DataElement {
public:
    std::vector<std::unique_ptr<DataElement>> mElements;

    ListDataElement() : DataElement(true) {}
    // Deep: each element duplicated.
    ListDataElement(const ListDataElement& other);

    DataElement* Duplicate() const override { return new ListDataElement(*this); }
    // Replaces the elements with duplicates of other's; other must be
    // another list.
    void Assign(const ListDataElement& other);

    size_t Size() const { return mElements.size(); }
    DataElement* At(size_t index) const { return mElements[index].get(); }
    // Takes ownership.
    void Append(DataElement* element) { mElements.emplace_back(element); }
};

} // namespace Jorl
