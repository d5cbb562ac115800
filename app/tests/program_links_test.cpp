// Viewer links: built from paths and read back, checked against Python's urllib.parse.
#include "app/program_links.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/tests/program_link_checks.h"
#include "testing/run_command.h"

namespace fotarium::app {
namespace {

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Python's answer, one line per argument (each given as hex bytes).
std::vector<std::string> python_lines(const std::string& script, const std::vector<std::string>& items) {
  std::string command = "python3 -c " + core::shell_quoted(script);
  for (const std::string& item : items) command += " " + core::shell_quoted(hex(item));
  auto output = core::command_output(command);
  if (!output) return {};
  return core::lines_of(*output);
}

bool has_python() { return core::run_command("python3 -c 'import urllib.parse' 2>&1").status == 0; }

const std::vector<std::string> kPaths{
    "/home/me/My Photos/Été.jpg", "/p/a+b%c.jpg", "C:\\My Photos\\Été.jpg", "/x/\xff\xfe name.jpg", "",
    "/a&b=c?d#e;f", "/日本/写真 1.jpg",   "/~-._ok",    "/tab\there/new\nline"};

TEST(ProgramLinks, ViewerLinksEncodeAsPythonsQuoteAndReadBackTheSameBytes) {
  EXPECT_EQ(viewer_url_for_files({"C:\\My Photos\\Été.jpg"}),
            "velporas-fotarium://viewer?path=C%3A%5CMy%20Photos%5C%C3%89t%C3%A9.jpg");
  EXPECT_EQ(viewer_url_for_files({}), "velporas-fotarium://viewer?");
  EXPECT_EQ(parse_app_url(viewer_url_for_files(kPaths)), AppUrl{kPaths});
  EXPECT_EQ(parse_app_url(viewer_url_for_files({})), AppUrl{});
  if (!has_python()) GTEST_SKIP() << "python3 is not installed";
  std::vector<std::string> expected = python_lines(
      "import sys, urllib.parse as u\n"
      "for a in sys.argv[1:]: print('path=' + u.quote(bytes.fromhex(a), safe='-._~'))",
      kPaths);
  ASSERT_EQ(expected.size(), kPaths.size());
  for (std::size_t i = 0; i < kPaths.size(); ++i) {
    std::string link = viewer_url_for_files({kPaths[i]});
    EXPECT_EQ(link, "velporas-fotarium://viewer?" + expected[i]) << kPaths[i];
  }
}

TEST(ProgramLinks, QueriesReadAsPythonsParseQsl) {
  const std::vector<std::string> links{
      "velporas-fotarium://viewer?path=a&&path=b&x=1&path",
      "velporas-fotarium://viewer//?path=50%off+sale%",
      "velporas-fotarium://viewer/?path=%2Fa%2bb+c%e2%82%ac%zz%4&path=%",
      "velporas-fotarium://viewer?path=%FF%fe%C3&path=&path=",
      "velporas-fotarium://viewer?pa%74h=x&path=a=b&path%3D=c&Path=d",
      "velporas-fotarium://viewer?path=/Été/日本 raw+text&path=caf%C3%A9",
      "velporas-fotarium://viewer?&&&",
      "velporas-fotarium://viewer?x=1",
  };
  if (!has_python()) GTEST_SKIP() << "python3 is not installed";
  // Latin-1 carries every byte through unchanged, so the bytes are compared, not texts.
  std::vector<std::string> expected = python_lines(
      "import sys, urllib.parse as u\n"
      "for a in sys.argv[1:]:\n"
      "  q = bytes.fromhex(a).decode('latin-1').split('?', 1)[1]\n"
      "  pairs = u.parse_qsl(q, keep_blank_values=True, encoding='latin-1')\n"
      "  print(' '.join('<' + v.encode('latin-1').hex() + '>' for k, v in pairs if k == 'path'))",
      links);
  ASSERT_EQ(expected.size(), links.size());
  for (std::size_t i = 0; i < links.size(); ++i) {
    std::optional<AppUrl> url = parse_app_url(links[i]);
    ASSERT_TRUE(url) << links[i];
    std::string ours;
    for (const std::string& path : url->paths) ours += (ours.empty() ? "<" : " <") + hex(path) + ">";
    EXPECT_EQ(ours, expected[i]) << links[i];
  }
  EXPECT_EQ(parse_app_url(links[0]), (AppUrl{{"a", "b", ""}}));
  EXPECT_EQ(parse_app_url(links[1]), (AppUrl{{"50%off sale%"}}));
}

TEST(ProgramLinks, OnlyViewerLinksWrittenExactlyAreViewerLinks) {
  for (const char* text : {"Velporas-fotarium://viewer?path=a", "VELPORAS-FOTARIUM://viewer?path=a",
                           "velporas-fotarium://Viewer?path=a", "velporas-fotarium://auth?code=1",
                           "velporas-fotarium://billing", "velporas-fotarium://viewerx?path=a",
                           "velporas-fotarium:/viewer?path=a", "https://viewer?path=a", "", "/home/a.jpg"}) {
    EXPECT_FALSE(parse_app_url(text)) << text;
  }
  EXPECT_EQ(parse_app_url("velporas-fotarium://viewer"), AppUrl{});
  EXPECT_EQ(parse_app_url("velporas-fotarium://viewer///"), AppUrl{});
  EXPECT_EQ(parse_app_url("velporas-fotarium://viewer?path=/a?b"), (AppUrl{{"/a?b"}}));
}

TEST(ProgramLinks, OnlyAbsoluteLocalPathsAreListedFromALink) {
  AppUrl url{{"/home/me/a.jpg", "smb://server/share/a.jpg", "sftp:/srv/a.jpg", "relative/a.jpg", "", "~/a.jpg",
              "/run/user/1000/gvfs/smb-share:server=s,share=p/a.jpg", "/run/user/1000/gvfs",
              "/home/me/.gvfs/sftp on host/a.jpg", std::string("/home/a.jpg\0/etc/passwd", 23), "/run/user/1000/gvfsx/a",
              "/home/me/.gvfsx", "/home/\xff.jpg"}};
  EXPECT_EQ(local_viewer_paths(url),
            (std::vector<std::string>{"/home/me/a.jpg", "/run/user/1000/gvfsx/a", "/home/me/.gvfsx", "/home/\xff.jpg"}));
}

// What the desktop passes for "%U": file URIs, read back to the bytes of the path.
TEST(ProgramLinks, FileUrisFromTheDesktopNameLocalPathsOnly) {
  const std::vector<std::string> uris{"file:///home/me/My%20Photos/%C3%89t%C3%A9.jpg", "file:///a+b/50%25/%zz%4",
                                      "FILE://localhost/x/%FF%FE.jpg", "file:///%E6%97%A5%E6%9C%AC/%2F"};
  if (has_python()) {
    std::vector<std::string> expected = python_lines(
        "import sys, urllib.parse as u\n"
        "for a in sys.argv[1:]: print(u.unquote_to_bytes(u.urlsplit(bytes.fromhex(a).decode()).path).hex())",
        uris);
    ASSERT_EQ(expected.size(), uris.size());
    for (std::size_t i = 0; i < uris.size(); ++i) {
      std::optional<std::string> path = local_path_of_file_uri(uris[i]);
      ASSERT_TRUE(path) << uris[i];
      EXPECT_EQ(hex(*path), expected[i]) << uris[i];
    }
  }
  EXPECT_EQ(local_path_of_file_uri("file:///home/a%20b.jpg"), "/home/a b.jpg");
  for (const char* uri : {"file://server/share/a.jpg", "smb://server/share/a.jpg", "sftp://host/a.jpg",
                          "file:/home/a.jpg", "file://", "/home/a.jpg", "file:///a?b", "file:///a#b",
                          "file:///a%00/etc/passwd", "velporas-fotarium://viewer?path=%2Fa"}) {
    EXPECT_FALSE(local_path_of_file_uri(uri)) << uri;
  }
}

// Import links as another application builds them: each value percent-encoded by Python's
// urllib.parse.quote(value, safe=''), both "path" and "paths" giving one path each.
TEST(ProgramLinks, ImportLinksReadTheSenderAndEveryPathInOrder) {
  if (!has_python()) GTEST_SKIP() << "python3 is not installed";
  std::vector<std::string> items{"Scan & Send \u202E 2"};
  items.insert(items.end(), kPaths.begin(), kPaths.end());
  std::vector<std::string> quoted = python_lines(
      "import sys, urllib.parse as u\n"
      "for a in sys.argv[1:]: print(u.quote(bytes.fromhex(a), safe=''))",
      items);
  ASSERT_EQ(quoted.size(), items.size());
  std::string link = "Velporas-Fotarium://IMPORT/?source=" + quoted[0];
  for (std::size_t i = 1; i < quoted.size(); ++i) link += (i % 2 ? "&path=" : "&paths=") + quoted[i];
  std::optional<ImportUrl> url = parse_import_url(link);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->source, items[0]);  // as sent: the sheet shows it as a claim
  EXPECT_EQ(url->paths, kPaths);
}

TEST(ProgramLinks, ImportLinksKeepAtMostFiveHundredPathsAndOtherHostsAreNoImport) {
  std::string link = "velporas-fotarium://import?source=A&source=B";
  for (int i = 0; i < 501; ++i) link += "&path=%2Fp%2F" + std::to_string(i);
  std::optional<ImportUrl> url = parse_import_url(link);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->source, "B");
  ASSERT_EQ(url->paths.size(), 500u);
  EXPECT_EQ(url->paths.back(), "/p/499");
  EXPECT_EQ(parse_import_url("velporas-fotarium://import"), ImportUrl{});
  for (std::string_view other : {"velporas-fotarium://viewer?path=%2Fa", "velporas-fotarium://importer?path=%2Fa",
                                 "other://import?path=%2Fa", "velporas-fotarium:/import?path=%2Fa"}) {
    EXPECT_FALSE(parse_import_url(other)) << other;
  }
  EXPECT_FALSE(parse_app_url("velporas-fotarium://import?path=%2Fa"));
}

// Every link the fuzzer kept (seeds and the inputs of its past findings) passes its check.
TEST(ProgramLinks, TheFuzzersKeptLinksPassItsCheck) {
  std::size_t read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FOTARIUM_APP_FIXTURES "/program_link_fuzzer")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(program_link_fault(text), std::nullopt) << entry.path();
    ++read;
  }
  EXPECT_GE(read, 3u);
}

}  // namespace
}  // namespace fotarium::app
