/*
 * Fixes what the web view does with each address it is asked to go to: load it, hand it to the
 * browser, or refuse it. A NavigationPolicy is built from the app's origin, and decide then weighs
 * the target, the address and whether the user clicked. The tables run against three origins: the
 * packaged app's, a development server's and one that cannot be parsed. Decisions depend on
 * nothing but the origin and the request, so the rows can stand in any order.
 */
#include "core/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

// Short names keep each table row on one line.
constexpr auto Same = NavigationTarget::SameView;
constexpr auto New = NavigationTarget::NewWindow;
constexpr auto Load = NavigationVerdict::Load;
constexpr auto Open = NavigationVerdict::OpenExternally;
constexpr auto Refuse = NavigationVerdict::Refuse;

// One request and its expected verdict. The first three fields are passed to decide in this order,
// and clicked separates a user's click from a navigation started by script, a drop or a form.
struct Case {
  NavigationTarget target;
  std::string uri;
  bool clicked;
  NavigationVerdict verdict;
};

// Compares the names of the verdicts, not the enum values, so a failure reads as words. The
// message adds the target, address and click, which together identify the row.
void expect_cases(const NavigationPolicy& policy, const std::vector<Case>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(navigation_verdict_name(policy.decide({c.target, c.uri, c.clicked})), navigation_verdict_name(c.verdict))
        << (c.target == New ? "new window " : "") << c.uri << (c.clicked ? " (clicked)" : "");
}

// Scheme and host are compared without regard to case, but the whole origin must match: another
// host, an added port or a longer host that merely starts with "localhost" is refused. A blob
// address is judged by the origin inside it. The about: pages are matched by name with an optional
// fragment, so "about:blank#2" loads and "about:blankx" does not.
TEST(NavigationPolicy, TheViewLoadsOnlyTheAppAndClickedWebLinksGoToTheBrowser) {
  expect_cases(NavigationPolicy("quillnest://localhost"),
               {
                   // the app's own documents, whoever asks
                   {Same, "quillnest://localhost/", false, Load},
                   {Same, "quillnest://localhost/servers/1/channels/7?highlight=3#x", false, Load},
                   {Same, "QUILLNEST://LocalHost/settings", true, Load},
                   {Same, "blob:quillnest://localhost/5d8a6a3e-7c1e-4a8e-9a77-2f0c8f1d6b11", true, Load},
                   // empty frame documents hold only what the app writes into them
                   {Same, "about:blank", false, Load},
                   {Same, "about:blank#2", false, Load},
                   {Same, "about:srcdoc", false, Load},
                   // web addresses: the browser for a click, nothing for script, drops or forms
                   {Same, "https://example.org/", true, Open},
                   {Same, "http://127.0.0.1:8787/uploads/1/a.png", true, Open},
                   {Same, "https://example.org/", false, Refuse},
                   {Same, "http://localhost:5173/", false, Refuse},
                   // other origins of the app's scheme, other schemes, look-alikes
                   {Same, "quillnest://other/", false, Refuse},
                   {Same, "quillnest://other/", true, Refuse},
                   {Same, "quillnest://localhost.evil.example/", true, Refuse},
                   {Same, "quillnest://localhost:8080/", false, Refuse},
                   {Same, "blob:https://evil.example/5d8a6a3e", true, Refuse},
                   {Same, "file:///etc/passwd", true, Refuse},
                   {Same, "file:///home/user/page.html", false, Refuse},
                   {Same, "data:text/html,<h1>Connexion</h1>", true, Refuse},
                   {Same, "javascript:alert(1)", true, Refuse},
                   {Same, "about:blankx", false, Refuse},
                   {Same, "about:config", false, Refuse},
                   {Same, "mailto:someone@example.org", true, Refuse},
                   {Same, "ftp://example.org/file", true, Refuse},
                   {Same, "https://example.org/a b", true, Refuse},  // the opener would refuse it too
                   {Same, "", false, Refuse},
                   // new windows never open; a clicked web link goes to the browser
                   {New, "https://example.org/", true, Open},
                   {New, "https://example.org/", false, Refuse},
                   {New, "quillnest://localhost/", true, Refuse},
                   {New, "about:blank", false, Refuse},
                   {New, "file:///etc/passwd", true, Refuse},
               });
}

// With a web origin the app's own address is also an http address, so the origin check has to come
// before the rule for web links. Port 5173 loads without a click, while port 5174 is a foreign
// site: refused for script, sent to the browser for a click. The packaged app's origin gets no
// special treatment here.
TEST(NavigationPolicy, DevelopmentBuildsStayOnTheDevServer) {
  const NavigationPolicy policy("http://localhost:5173");
  expect_cases(policy, {
                           {Same, "http://localhost:5173/login", false, Load},
                           {Same, "blob:http://localhost:5173/5d8a6a3e", true, Load},
                           {Same, "http://localhost:5174/", false, Refuse},
                           {Same, "quillnest://localhost/", false, Refuse},
                           {Same, "http://localhost:5174/", true, Open},
                       });
  // Being loadable is not the same as being an app document: "about:blank" may load in a frame but
  // does not count as the app.
  EXPECT_TRUE(policy.is_app_document("http://localhost:5173/"));
  EXPECT_FALSE(policy.is_app_document("about:blank"));
}

// An origin that cannot be parsed must match nothing, not even an address that begins with the
// very same text. The empty address must not match it either.
TEST(NavigationPolicy, AnUnusableAppOriginLoadsNothing) {
  const NavigationPolicy policy("not an origin");
  EXPECT_EQ(policy.decide({Same, "not an origin/x", false}), Refuse);
  EXPECT_FALSE(policy.is_app_document(""));
}

}  // namespace
}  // namespace qn
