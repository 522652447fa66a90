#pragma once
// The reader of font descriptor files: 16-bit little-endian text holding a
// list of commands. A command is a command word followed by arguments; an
// argument is a token or a parenthesised list; named values (defines) can
// be used by name once defined. The reader strips comments, cuts the text
// into commands, splits each into a value tree and hands it to the derived
// class, which knows the command words.
//
// Every failure goes through the virtual Error and stops the read at the
// failing command; commands before it keep their effects. The file is
// outside input: nesting, the size of resolved lists and the defines are
// bounded, so a hostile file ends in an error instead of a deep recursion
// or an unbounded allocation.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/font/DataElement.h"

namespace Jorl {

class DescParser {
public:
    // Lists may nest this deep (a command's own list counts as the first).
    static constexpr int kMaxListDepth = 32;
    // The size of one resolved list and of all defines together, counted as
    // elements at every depth plus the characters of their tokens.
    static constexpr size_t kMaxListSize = size_t(1) << 20;
    static constexpr size_t kMaxDefineSize = size_t(1) << 21;

    // The last message stored by the base Error; cleared when a read starts.
    std::wstring mErrorText;
    // 1-based line of the first character of the command being read; 0
    // outside a command.
    int mCommandLine = 0;
    // The command being read or run, without comments and its ';'.
    std::wstring mCommandText;
    // Keyed by the upper-cased name; the values are owned.
    std::map<std::wstring, std::unique_ptr<DataElement>> mDefines;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // Stores the message and returns false.
    virtual bool Error(const std::wstring& message);
    // The value stored under the upper-cased name, or null; still owned by
    // the table.
    virtual DataElement* GetDefine(const std::wstring& name);
    // Element 0 is the command word, the others its arguments. False after
    // reporting through Error.
    virtual bool HandleCommand(ListDataElement* command) = 0;
    virtual ~DescParser();

    // True when the file opened and every command succeeded. A file that
    // cannot be opened fails without a message.
    bool LoadDescriptor(const std::string& path);
    bool ProcessCommand(const std::wstring& command);
    // The tokeniser. A null position starts at 0; nested lists share it.
    bool ParseToList(const std::wstring& text, ListDataElement* list, bool insideList, int* position);

    // Starts with a digit, '-', '+' or a quote.
    static bool IsImmediate(const std::wstring& token);
    // A token starting with a quote loses its quotes; a doubled quote of
    // that kind stands for one.
    static std::wstring Unquote(const std::wstring& token);
    // Copies source into the empty list given, unquoting quoted tokens and
    // replacing names by their defines' values.
    bool DereferenceList(const ListDataElement& source, ListDataElement* out);
    // Tokens as stored, lists as "(a, b, (c))".
    static std::wstring DataToDisplayString(const DataElement* element);
    bool DataToString(const DataElement* element, std::wstring& out);
    bool DataToStringVector(const DataElement* element, std::vector<std::wstring>& out);
    bool DataToList(const DataElement* element, ListDataElement& out);
    bool DataToIntVector(const DataElement* element, std::vector<int>& out);
    bool DataToDoubleVector(const DataElement* element, std::vector<double>& out);

    // Whole numbers as the descriptors write them: an optional '-' and
    // decimal digits, or 0x and hexadecimal digits. Values that do not fit
    // 32 bits (hexadecimal: unsigned) are refused rather than wrapped.
    static bool StringToInt(const std::wstring& text, int* value);

    // Replaces the define under the (already upper-cased) name, within the
    // table's size limit; reports and fails past it.
    bool SetDefine(const std::wstring& key, DataElement* value);
    void RemoveDefine(const std::wstring& key);

private:
    // The string list converted entry by entry; the values before the first
    // that does not convert stay in the output.
    template <typename T, typename Convert>
    bool DataToNumbers(const DataElement* element, std::vector<T>& out, Convert convert)
    {
        out.clear();
        std::vector<std::wstring> strings;
        if (!DataToStringVector(element, strings))
            return false;
        out.reserve(strings.size());
        for (const std::wstring& s : strings) {
            T value;
            if (!convert(s, &value))
                return false;
            out.push_back(value);
        }
        return true;
    }
    bool ParseList(const std::wstring& text, ListDataElement* list, bool insideList, size_t* position, int depth);
    bool Dereference(const ListDataElement& source, ListDataElement* out, int depth, size_t& size);

    size_t mDefineSize = 0;
};

// The size counted against the limits (one per element at every depth, the
// element itself included, plus the characters of every token) and the
// depth of list nesting (0 for a token).
void MeasureDataElement(const DataElement& element, size_t& size, int& depth);

} // namespace Jorl
