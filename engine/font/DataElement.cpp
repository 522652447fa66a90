/*
 * Deep copying of lists: the copy constructor and Assign both drop any elements held and store an
 * owned duplicate of each of the other list's elements.
 */
#include "engine/font/DataElement.h"

namespace Jorl {

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    Assign(other);
}

void ListDataElement::Assign(const ListDataElement& other)
{
    mElements.clear();
    mElements.reserve(other.mElements.size());
    for (const auto& element : other.mElements)
        mElements.emplace_back(element->Duplicate());
}

} // namespace Jorl
