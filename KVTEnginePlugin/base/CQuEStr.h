// CStr: the engine's small owning string (bar-code texts and the digital-audio status texts).
// It keeps its text in a std::string: allocation failure surfaces as std::bad_alloc (kept inside
// the engine by the border), never as an abort of the host, and an empty string is a valid value
// everywhere (assigning one gives the empty string).
#pragma once

#include <cstddef>
#include <string>

class CStr {
public:
    CStr() = default;
    CStr(const char* text); // a null pointer gives the empty string
    CStr(const CStr&) = default;
    CStr(CStr&&) noexcept = default;
    ~CStr() = default;

    CStr& operator=(const char* text); // a null pointer gives the empty string
    CStr& operator=(const CStr&) = default;
    CStr& operator=(CStr&&) noexcept = default;
    CStr& operator+=(const char* text);
    CStr& operator+=(const CStr& other);

    // True when the texts differ (a null pointer counts as the empty text).
    bool operator!=(const char* text) const;
    bool operator==(const char* text) const { return !(*this != text); }

    const char* c_str() const { return m_text.c_str(); }
    int length() const { return static_cast<int>(m_text.size()); }
    bool empty() const { return m_text.empty(); }
    const std::string& str() const { return m_text; }

    // Wildcard match of text against pattern: "*" matches any run of characters (also none),
    // "?" any one character, every other character itself. Null pointers count as empty texts.
    static bool Match(const char* text, const char* pattern);

    // Makes the text of a number: the shortest form that reads back as the same double
    // ("%.17g" at most; "nan", "inf" and "-inf" for those values).
    CStr& VarToString(double value);

    // Parses the text as a number of the type given by one letter into *out:
    //   b bool ("true", "1", "TRUE", "false", "0", "FALSE")
    //   C S I L unsigned 8, 16, 32, 64 bits (a leading "-" is refused)
    //   c s i l signed 8, 16, 32, 64 bits;  f float;  d double
    // Leading blanks and tabs are skipped; only blanks and tabs may follow the number, after an
    // optional "l" suffix (l, L) or "f" suffix (f, d). A value outside the type's range, and a
    // zero result from a text that does not start with "0", are refused. Returns false (and leaves
    // *out alone) when the text is refused or the letter is unknown.
    bool NumericParse(void* out, char type) const;

private:
    // Moves pattern past a run of "*"; true when nothing follows the run.
    static bool Scan(const char*& pattern);

    std::string m_text;
};
