// Document files on a server: the simulator reads them through this platform's NetLib.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/document_file.h"
#include "tests/support/test_system.h"

// Document files on a server come through the network layer; messages never show a password.
TEST(DocumentFile, NetworkDocumentFilesAreFetched) {
  const std::string cache = TestScratchDir("tansel_documents_");
  ASSERT_FALSE(cache.empty());
  TestSetEnv("TANSEL_NETLIB_CACHE", cache.c_str());
  httplib::Server server;
  server.Get("/docs.json", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"documents": [{"name": "Remote", "markers": []}]})",
                         "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string root = "http://user:secret@127.0.0.1:" + std::to_string(port);
  std::vector<SimDocument> docs;
  std::string error;
  EXPECT_TRUE(ReadDocumentFile(root + "/docs.json", docs, error)) << error;
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].name, "Remote");
  EXPECT_FALSE(ReadDocumentFile(root + "/missing.json", docs, error));
  EXPECT_EQ(error, "http://127.0.0.1:" + std::to_string(port) +
                       "/missing.json: cannot be fetched (network error 3)");
  server.stop();
  thread.join();
  TestSetEnv("TANSEL_NETLIB_CACHE", nullptr);
  std::filesystem::remove_all(cache);
}
