// Address building and percent-encoding.
#include "platform/net/urlbuilder.h"

#include <gtest/gtest.h>

// Runs through the four slash combinations, then an empty part on either side and resources that
// carry a query. Two slashes shrink to one; where there is none, one is added unless the resource
// starts with "?".
TEST(Url, JoinPutsExactlyOneSlashBetween)
{
  struct Case {
    const char *base, *resource, *expected;
  } cases[] = {
      {"https://h/api/", "/Auth/Login", "https://h/api/Auth/Login"},
      {"https://h/api/", "Auth/Login", "https://h/api/Auth/Login"},
      {"https://h/api", "/Auth/Login", "https://h/api/Auth/Login"},
      {"https://h/api", "Auth/Login", "https://h/api/Auth/Login"},
      {"https://h/api", "", "https://h/api"},
      {"", "https://h/x", "https://h/x"},
      {"https://h/api", "?a=1", "https://h/api?a=1"},
      {"https://h/api", "Params/X?firmGuid=1", "https://h/api/Params/X?firmGuid=1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Url::Join(c.base, c.resource), QString::fromUtf8(c.expected)) << c.base << " + " << c.resource;
}

// Path segments and query values share one expected column because both write a space as "%20";
// only the form column differs, with "+".
TEST(Url, EncodingOfSegmentsQueriesAndForms)
{
  struct Case {
    const char* in;
    const char *segment, *form;
  } cases[] = {
      {"plain-._~09AZaz", "plain-._~09AZaz", "plain-._~09AZaz"},
      {"a b", "a%20b", "a+b"},
      {"a/b?c#d", "a%2Fb%3Fc%23d", "a%2Fb%3Fc%23d"},
      {"x&y=z+1%", "x%26y%3Dz%2B1%25", "x%26y%3Dz%2B1%25"},
      {"çğ€🚀", "%C3%A7%C4%9F%E2%82%AC%F0%9F%9A%80", "%C3%A7%C4%9F%E2%82%AC%F0%9F%9A%80"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // The literals hold UTF-8, so "ç" goes in as one character and must come out as its two bytes,
    // "%C3%A7".
    const QString in = QString::fromUtf8(c.in);
    EXPECT_EQ(Url::EncodePathSegment(in), QString::fromUtf8(c.segment)) << c.in;
    EXPECT_EQ(Url::EncodeQueryValue(in), QString::fromUtf8(c.segment)) << c.in;
    EXPECT_EQ(Url::EncodeFormValue(in), QString::fromUtf8(c.form)) << c.in;
  }
  // An empty value still gets its "=", and the "&" inside a value is escaped so that it can't pass
  // for a separator.
  EXPECT_EQ(Url::FormEncode({{"a b", "1&2"}, {"c", ""}}), "a+b=1%262&c=");
}

TEST(Url, EscapeUnsafeKeepsMeaning)
{
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"https://h/a b?q=ç", "https://h/a%20b?q=%C3%A7"},
      {"https://h/a%20b?x=%2F", "https://h/a%20b?x=%2F"},  // escapes stay
      {"https://h/100%", "https://h/100%25"},                // a lone % is escaped
      {"https://h/%zz", "https://h/%25zz"},
      {"https://u@h:1/p;q=1,2?a=[1]&b=$#frag", "https://u@h:1/p;q=1,2?a=[1]&b=$#frag"},
      {"https://h/{id}", "https://h/%7Bid%7D"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Url::EscapeUnsafe(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Url, AppendQueryHandlesExistingQueryAndFragment)
{
  EXPECT_EQ(Url::AppendQuery("https://h/p", "a", "1 2"), "https://h/p?a=1%202");
  EXPECT_EQ(Url::AppendQuery("https://h/p?x=1", "a", "&"), "https://h/p?x=1&a=%26");
  // A trailing "?" is already an open query, so neither "?" nor "&" is added.
  EXPECT_EQ(Url::AppendQuery("https://h/p?", "a", "1"), "https://h/p?a=1");
  EXPECT_EQ(Url::AppendQuery("https://h/p#top", "a", "1"), "https://h/p?a=1#top");
  // With the last argument false, the space goes through as given.
  EXPECT_EQ(Url::AppendQuery("https://h/p", "a", "x y", false), "https://h/p?a=x y");
}
