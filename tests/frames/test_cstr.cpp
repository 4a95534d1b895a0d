// The engine's string class.
#include "CQuEStr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

TEST(CStr, EmptyAndNullAreTheEmptyString)
{
    CStr a(nullptr);
    EXPECT_EQ(a.length(), 0);
    EXPECT_STREQ(a.c_str(), "");
    CStr b("text");
    b = CStr(); // assigning an empty string is fine
    EXPECT_TRUE(b.empty());
    b = "again";
    b = static_cast<const char*>(nullptr);
    EXPECT_STREQ(b.c_str(), "");
}

TEST(CStr, CopiesAreIndependentAndAppendConcatenates)
{
    CStr a("abc");
    CStr b(a);
    b += "def";
    b += CStr("!");
    EXPECT_STREQ(a.c_str(), "abc");
    EXPECT_STREQ(b.c_str(), "abcdef!");
    EXPECT_EQ(b.length(), 7);
    b = b.c_str() + 3; // assigning a part of itself
    EXPECT_STREQ(b.c_str(), "def!");
}

TEST(CStr, ComparisonIsTrueWhenTheTextsDiffer)
{
    const CStr a("ON");
    EXPECT_FALSE(a != "ON");
    EXPECT_TRUE(a != "OFF");
    EXPECT_TRUE(a != nullptr);
    EXPECT_FALSE(CStr() != nullptr);
}

TEST(CStr, WildcardMatch)
{
    const struct {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"speaker.kvt", "*.kvt", true},
        {"speaker.set", "*.kvt", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"abc", "abc", true},
        {"abcbd", "a*b?", true},
        {"abcbd", "a*bc", false},
        {"xaaab", "*a*b", true},
        {"aaaa", "**a*a***", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*x*", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStr::Match(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
    EXPECT_TRUE(CStr::Match(nullptr, "*"));
    // Many stars against a long text that does not match: answered at once.
    const std::string longText(2000, 'a');
    EXPECT_FALSE(CStr::Match(longText.c_str(), "*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(CStr, VarToStringReadsBack)
{
    CStr s;
    EXPECT_STREQ(s.VarToString(0.5).c_str(), "0.5");
    EXPECT_STREQ(s.VarToString(-12).c_str(), "-12");
    EXPECT_STREQ(s.VarToString(0.1).c_str(), "0.1");
    s.VarToString(1.0 / 3.0);
    double back = 0;
    ASSERT_TRUE(s.NumericParse(&back, 'd'));
    EXPECT_EQ(back, 1.0 / 3.0);
    EXPECT_STREQ(s.VarToString(std::nan("")).c_str(), "nan");
}

TEST(CStr, NumericParseAcceptsWhatTheTypeHolds)
{
    uint8_t u8 = 0;
    EXPECT_TRUE(CStr(" \t255 ").NumericParse(&u8, 'C'));
    EXPECT_EQ(u8, 255);
    EXPECT_FALSE(CStr("256").NumericParse(&u8, 'C'));
    EXPECT_FALSE(CStr("-1").NumericParse(&u8, 'C'));
    int8_t i8 = 0;
    EXPECT_TRUE(CStr("-128").NumericParse(&i8, 'c'));
    EXPECT_EQ(i8, -128);
    EXPECT_FALSE(CStr("128").NumericParse(&i8, 'c'));
    uint16_t u16 = 0;
    EXPECT_TRUE(CStr("65535").NumericParse(&u16, 'S'));
    EXPECT_FALSE(CStr("65536").NumericParse(&u16, 'S'));
    int32_t i32 = 0;
    EXPECT_TRUE(CStr("-2147483648").NumericParse(&i32, 'i'));
    EXPECT_EQ(i32, INT32_MIN);
    EXPECT_FALSE(CStr("12x").NumericParse(&i32, 'i'));
    EXPECT_FALSE(CStr("12 3").NumericParse(&i32, 'i'));
    uint64_t u64 = 0;
    EXPECT_TRUE(CStr("18446744073709551615L").NumericParse(&u64, 'L'));
    EXPECT_EQ(u64, UINT64_MAX);
    EXPECT_FALSE(CStr("12l").NumericParse(&i32, 'i')); // the suffix belongs to the 64-bit types
    int64_t i64 = 0;
    EXPECT_TRUE(CStr("-5l").NumericParse(&i64, 'l'));
    EXPECT_EQ(i64, -5);
    float f = 0;
    EXPECT_TRUE(CStr("2.5f").NumericParse(&f, 'f'));
    EXPECT_EQ(f, 2.5f);
    EXPECT_FALSE(CStr("1e39").NumericParse(&f, 'f'));
    double d = 0;
    EXPECT_TRUE(CStr("-1.25e2").NumericParse(&d, 'd'));
    EXPECT_EQ(d, -125.0);
    bool b = false;
    EXPECT_TRUE(CStr("TRUE").NumericParse(&b, 'b'));
    EXPECT_TRUE(b);
    EXPECT_TRUE(CStr(" 0 ").NumericParse(&b, 'b'));
    EXPECT_FALSE(b);
    EXPECT_FALSE(CStr("yes").NumericParse(&b, 'b'));
}

TEST(CStr, NumericParseRefusesAZeroNotWrittenAsZero)
{
    int32_t i = 7;
    EXPECT_TRUE(CStr("0").NumericParse(&i, 'i'));
    EXPECT_EQ(i, 0);
    double d = 7;
    EXPECT_TRUE(CStr("0.0").NumericParse(&d, 'd'));
    d = 7;
    EXPECT_FALSE(CStr(".0").NumericParse(&d, 'd'));
    EXPECT_FALSE(CStr("-0").NumericParse(&i, 'i'));
    EXPECT_FALSE(CStr("").NumericParse(&i, 'i'));
    EXPECT_FALSE(CStr("   ").NumericParse(&i, 'i'));
    EXPECT_FALSE(CStr("5").NumericParse(&i, 'q'));
    EXPECT_FALSE(CStr("5").NumericParse(nullptr, 'i'));
    EXPECT_EQ(d, 7); // refused texts leave the value alone
}
