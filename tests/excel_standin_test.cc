// The excel-standin binary end to end: its command line, the automation client talking to it,
// and how it copes with hostile or vanishing peers. Each test gets its own runtime folder.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "excel/active_object.h"
#include "excel/automation.h"
#include "excel/automation_wire.h"
#include "standin_process.h"

namespace {

namespace fs = std::filesystem;
namespace wire = automation::wire;
using automation::Array;
using automation::Empty;
using automation::Error;
using automation::Missing;
using automation::Null;
using automation::ObjectRef;
using automation::Value;
using nlohmann::json;

constexpr const char* standin = EXCEL_STANDIN_BIN;

ObjectRef object(const Value& value) { return automation::as_object(value, "result"); }

void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Every test runs against its own runtime folder and leaves no stand-in behind.
class StandinTest : public testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& args) const { return standin_.run(args); }
  std::string folder() const { return standin_.folder(); }
  void start(const json& state = nullptr) const { standin_.start(state); }
  json dump() const { return standin_.dump(); }

  int raw_connection() const {
    const int fd = wire::connect_socket(wire::socket_path(folder()));
    if (fd < 0) throw std::runtime_error("cannot connect to the stand-in");
    return fd;
  }

  StandIn standin_;
  const TempDir& dir_ = standin_.runtime();
};

// Sends a frame whose length prefix says `length`, followed by body.
void send_frame(int fd, std::uint32_t length, const std::string& body) {
  std::string frame = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                       static_cast<char>(length >> 8), static_cast<char>(length)};
  frame += body;
  ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(frame.size()));
}

// True when the server closed the connection (possibly after discarding what was sent).
bool closed_by_server(int fd) {
  try {
    return !wire::receive_message(fd).has_value();
  } catch (const wire::WireError&) {
    return true;  // a reset counts as closed
  }
}

// ---------------------------------------------------------------------------------------------

// Stands in for the objects on the other end of a connection.
class Dummy : public automation::Object {
 public:
  Value get(std::string_view, const automation::Args&) override { return {}; }
  void put(std::string_view, const Value&, const automation::Args&) override {}
  Value call(std::string_view, const automation::Args&) override { return {}; }
};

TEST(AutomationWire, ValuesKeepTheirKindsAndObjectsTravelAsIds) {
  const ObjectRef first = std::make_shared<Dummy>();
  const ObjectRef second = std::make_shared<Dummy>();
  const auto to_id = [&](const ObjectRef& object) -> std::int64_t {
    return object == first ? 7 : 8;
  };
  const auto to_object = [&](std::int64_t id) { return id == 7 ? first : second; };
  struct Case {
    const char* name;
    Value value;
    json encoded;
  };
  const Case cases[] = {
      {"empty", Empty{}, {{"type", "empty"}}},
      {"missing", Missing{}, {{"type", "missing"}}},
      {"null", Null{}, {{"type", "null"}}},
      {"nothing", ObjectRef{}, {{"type", "object"}, {"id", nullptr}}},
      {"object", second, {{"type", "object"}, {"id", 8}}},
      {"bool", true, true},
      {"int", std::int32_t{-3}, -3},
      {"whole double", 3.0, 3.0},
      {"double", 0.1, 0.1},
      {"text", std::string("Grüße \"zitiert\""), "Grüße \"zitiert\""},
      {"date", automation::Date{45366.4375}, {{"type", "date"}, {"days", 45366.4375}}},
      {"whole date", automation::Date{45366}, {{"type", "date"}, {"days", 45366.0}}},
      {"cell error", automation::ErrorValue{2042}, {{"type", "error"}, {"code", 2042}}},
      {"array",
       Array{2, 2, {1, 2.5, std::string("x"), first}},
       {{"type", "array"},
        {"rows", 2},
        {"columns", 2},
        {"items", {1, 2.5, "x", {{"type", "object"}, {"id", 7}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json encoded = wire::encode(c.value, to_id);
    EXPECT_EQ(encoded, c.encoded);
    // Through text and back, as on the socket: 3.0 must not come back as the int 3.
    const json reparsed = json::parse(encoded.dump());
    EXPECT_EQ(wire::decode(reparsed, to_object), c.value);
  }
  EXPECT_THROW(wire::encode(std::numeric_limits<double>::infinity(), to_id), wire::WireError);
  EXPECT_THROW(wire::encode(Array{2, 2, {1}}, to_id), wire::WireError);
  for (const char* bad :
       {R"(null)", R"([1])", R"({"type":"array","rows":2,"columns":1,"items":[1]})",
        R"({"type":"array","rows":-1,"columns":1,"items":[]})", R"({"type":"object"})",
        R"({"type":"object","id":"7"})", R"(2147483648)", R"(-2147483649)", R"({"kind":"empty"})",
        R"({"type":"date"})", R"({"type":"date","days":"1"})", R"({"type":"error","code":2.5})",
        R"({"type":"error","code":4294967296})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(wire::decode(json::parse(bad), to_object), wire::WireError);
  }
  EXPECT_EQ(wire::decode(json::parse("-2147483648"), to_object),
            Value(std::int32_t{-2147483647 - 1}));
}

TEST(AutomationWire, FramesAreBoundedAndEndsAreTold) {
  const auto pair = [] {
    std::array<int, 2> fds{};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds.data()) != 0)
      throw std::runtime_error("socketpair");
    return fds;
  };
  {
    const auto fds = pair();
    const json message = {{"op", "get"}, {"args", {1, 2.5, "ä"}}};
    wire::send_message(fds[0], message);
    wire::send_message(fds[0], message);
    ::close(fds[0]);
    EXPECT_EQ(wire::receive_message(fds[1]), message);
    EXPECT_EQ(wire::receive_message(fds[1]), message);
    EXPECT_EQ(wire::receive_message(fds[1]), std::nullopt);  // a clean end between messages
    ::close(fds[1]);
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"length beyond the limit", std::string("\x01\x00\x00\x01", 4), "exceeds the limit"},
      {"end inside the length", std::string("\x00\x00", 2), "inside a message"},
      {"end inside the body", std::string("\x00\x00\x00\x09{\"a\":", 8), "inside a message"},
      {"body that is not JSON", std::string("\x00\x00\x00\x03{{{", 7), "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fds = pair();
    ASSERT_EQ(::write(fds[0], c.bytes.data(), c.bytes.size()),
              static_cast<ssize_t>(c.bytes.size()));
    ::close(fds[0]);
    try {
      wire::receive_message(fds[1]);
      ADD_FAILURE() << "no error";
    } catch (const wire::WireError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
    ::close(fds[1]);
  }
  const auto fds = pair();
  ::close(fds[1]);
  EXPECT_THROW(wire::send_message(fds[0], json{{"op", "dump"}}), wire::WireError);  // no SIGPIPE
  ::close(fds[0]);
}

TEST_F(StandinTest, StartDumpSaveStop) {
  start(json::parse(R"({"workbooks":[{"name":"Rechnungen","sheets":[{"name":"Daten",
    "cells":{"A1":{"value":"Nr","bold":true},"A2":"R-7","B2":{"formula":"=1+2"}},"tables":[{"name":"ZUGFERD","range":"A1:A2"}]}]}]})"));
  const json state = dump();
  EXPECT_EQ(state["active_workbook"], "Rechnungen");
  EXPECT_EQ(state["workbooks"][0]["sheets"][0]["cells"]["A2"], "R-7");
  EXPECT_EQ(state["workbooks"][0]["sheets"][0]["tables"][0]["range"], "A1:A2");
  // The stand-in does not calculate: show gives a formula cell its formula.
  EXPECT_NE(run({"show"}).out.find("   2 | R-7 | =1+2\n"), std::string::npos);
  EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);

  const Outcome again = run({"start"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already running"), std::string::npos) << again.err;

  const std::string xlsx = (dir_ / "out.xlsx").string();
  ASSERT_EQ(run({"save", xlsx}).status, 0);
  std::ifstream saved(xlsx, std::ios::binary);
  std::string magic(2, '\0');
  saved.read(magic.data(), 2);
  EXPECT_EQ(magic, "PK");

  ASSERT_EQ(run({"stop"}).status, 0);
  EXPECT_FALSE(fs::exists(folder() + "/socket"));
  const Outcome dump_after = run({"dump"});
  EXPECT_EQ(dump_after.status, 1);
  EXPECT_NE(dump_after.err.find("no Excel stand-in is running"), std::string::npos);
  EXPECT_EQ(run({"stop"}).status, 1);

  // The lock is gone with the server: a new one starts at once, with the default state.
  start();
  EXPECT_EQ(dump()["workbooks"][0]["sheets"][0]["name"], "Tabelle1");
}

TEST_F(StandinTest, StartLeavesNoInheritedDescriptorOpen) {
  // An output pipe handed down without close-on-exec, as a test runner's may be.
  int leaked[2];
  ASSERT_EQ(::pipe(leaked), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(leaked[0]);
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execl(standin, standin, "start", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(leaked[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The server runs on, yet the pipe has no writer left.
  pollfd ends{leaked[0], POLLIN, 0};
  ASSERT_EQ(::poll(&ends, 1, 5000), 1);
  char byte = 0;
  EXPECT_EQ(::read(leaked[0], &byte, 1), 0);
  ::close(leaked[0]);
  EXPECT_EQ(run({"dump"}).status, 0);
}

TEST_F(StandinTest, CommandLineFailures) {
  write_file((dir_ / "broken.json").string(), "{\"workbooks\": [");
  write_file((dir_ / "bad.json").string(), R"({"workbooks":[{"name":"W","sheets":[]}]})");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"start", (dir_ / "missing.json").string()}, 1, "cannot open the state file"},
      {{"start", (dir_ / "broken.json").string()}, 1, "not valid JSON"},
      {{"run", (dir_ / "bad.json").string()}, 1, "at least one sheet"},
      {{"save"}, 2, "usage"},
      {{"frobnicate"}, 2, "usage"},
      {{"save", (dir_ / "x.xlsx").string()}, 1, "no Excel stand-in is running"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome result = run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(folder() + "/socket"));
}

TEST_F(StandinTest, ProxyDrivesTheRunningExcel) {
  start();
  const ObjectRef app = automation::get_active_object("Excel.Application");
  const ObjectRef sheet =
      object(object(object(app->get("ActiveWorkbook"))->get("Sheets"))->get("Item", {1}));
  const ObjectRef header = object(sheet->get("Range", {std::string("A1:B1")}));
  header->put("Value", Array{1, 2, {std::string("Nr"), std::string("Betrag")}});
  object(header->get("Font"))->put("Bold", true);
  // A Range travels back to the stand-in as an argument.
  const ObjectRef table =
      object(object(sheet->get("ListObjects"))->call("Add", {1, header, Missing{}, 1}));
  table->put("Name", std::string("ZUGFERD"));
  const ObjectRef row = object(object(table->get("ListRows"))->call("Add"));
  object(row->get("Range"))->put("Value", Array{1, 2, {std::string("R-1"), 12.5}});

  // While this connection stays open, a dump sees everything.
  const json cells = dump()["workbooks"][0]["sheets"][0]["cells"];
  EXPECT_EQ(cells,
            json::parse(R"({"A1":{"value":"Nr","bold":true},"B1":{"value":"Betrag","bold":true},
                                   "A3":"R-1","B3":12.5})"));
  EXPECT_EQ(dump()["workbooks"][0]["sheets"][0]["tables"][0],
            json::parse(R"({"name":"ZUGFERD","range":"A1:B3"})"));

  // Values keep their kinds on the way back.
  EXPECT_EQ(row->get("Index"), Value(2));
  EXPECT_EQ(object(table->get("DataBodyRange"))->get("Value"),
            Value(Array{2, 2, {Empty{}, Empty{}, std::string("R-1"), 12.5}}));
  const ObjectRef mixed = object(sheet->get("Range", {std::string("A1:A2")}));
  EXPECT_EQ(object(mixed->get("Font"))->get("Bold"), Value(Null{}));
  EXPECT_EQ(object(sheet->get("Range", {std::string("A9")}))->get("ListObject"),
            Value(ObjectRef{}));

  // The stand-in's own description comes back as the error.
  try {
    object(sheet->get("ListObjects"))->get("Item", {std::string("Fehlt")});
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("Subscript out of range"), std::string::npos);
  }
  EXPECT_THROW(table->put("Name", std::string("1 bad")), Error);

  // A second client is served alongside the first.
  const ObjectRef other = automation::get_active_object("Excel.Application");
  EXPECT_EQ(other->get("Name"), Value(std::string("Microsoft Excel")));
  EXPECT_EQ(table->get("Name"), Value(std::string("ZUGFERD")));
}

TEST_F(StandinTest, DumpCountsTheCallsServed) {
  start();
  EXPECT_EQ(dump()["calls"], 0);
  const ObjectRef app = automation::get_active_object("Excel.Application");  // not a call
  EXPECT_EQ(dump()["calls"], 0);
  const ObjectRef book = object(app->get("ActiveWorkbook"));
  EXPECT_THROW(book->get("Sheets", {1, 2}), Error);  // a failed call was served too
  book->get("Name");
  EXPECT_EQ(dump()["calls"], 3);
}

TEST_F(StandinTest, ProxiesReleaseTheirObjectsAndConnections) {
  start();
  const auto status = [this] {
    const int fd = raw_connection();
    wire::send_message(fd, {{"op", "status"}});
    const json answer = (*wire::receive_message(fd))["status"];
    ::close(fd);
    return answer;
  };
  {
    const ObjectRef app = automation::get_active_object("Excel.Application");
    const ObjectRef cells =
        object(object(object(object(app->get("ActiveWorkbook"))->get("Sheets"))->get("Item", {1}))
                   ->get("Cells"));
    for (int row = 1; row <= 200; ++row) object(cells->get("Item", {row, 1}))->put("Value", row);
    // Only app and cells are still held, and the range dropped last is released with the next
    // request; the connection asking for the status is counted too.
    EXPECT_EQ(status(), json({{"connections", 2}, {"objects", 3}}));
  }
  EXPECT_EQ(status(), json({{"connections", 1}, {"objects", 0}}));
}

TEST_F(StandinTest, NoRunningStandinFailsClearly) {
  const std::string expected =
      "kein laufendes Excel gefunden (Excel.Application): der Stand-in excel-standin l\u00e4uft "
      "nicht";
  const auto failure = [](const char* prog_id) -> std::string {
    try {
      automation::get_active_object(prog_id);
    } catch (const Error& error) {
      return error.what();
    }
    return "<no error>";
  };
  EXPECT_EQ(failure("Excel.Application"), expected);  // no folder at all

  // A socket left behind by a stand-in that died refuses connections.
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = folder() + "/socket";
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  EXPECT_EQ(failure("Excel.Application"), expected);

  EXPECT_NE(failure("Word.Application").find("Word.Application"), std::string::npos);

  // An unsafe folder is not used, neither by the client nor by the server.
  ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
  EXPECT_NE(failure("Excel.Application").find("accessible to group or others"), std::string::npos);
  const Outcome start_result = run({"start"});
  EXPECT_EQ(start_result.status, 1);
  EXPECT_NE(start_result.err.find("accessible to group or others"), std::string::npos);
  fs::remove_all(folder());
  const std::string elsewhere = (dir_ / "elsewhere").string();
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  fs::create_directory_symlink(elsewhere, folder());
  EXPECT_NE(failure("Excel.Application").find("symbolic link"), std::string::npos);
  EXPECT_EQ(run({"start"}).status, 1);
}

TEST_F(StandinTest, MalformedRequestsGetErrorAnswers) {
  start();
  const int conn = raw_connection();
  wire::send_message(conn, {{"op", "attach"}, {"prog_id", "Excel.Application"}});
  const auto attached = wire::receive_message(conn);
  ASSERT_TRUE(attached.has_value());
  const json app = (*attached)["result"];
  ASSERT_EQ(app["type"], "object");
  const std::int64_t id = app["id"].get<std::int64_t>();

  json nested = "x";
  for (int i = 0; i < 20; ++i)
    nested = {{"type", "array"}, {"rows", 1}, {"columns", 1}, {"items", {nested}}};
  struct Case {
    const char* name;
    std::string body;
    const char* error;
  };
  const Case cases[] = {
      {"not JSON", "{op: get", "not valid JSON"},
      {"not an object", "[1,2]", "must be a JSON object"},
      {"op of the wrong type", R"({"op":5})", "\"op\""},
      {"unknown op", R"({"op":"frobnicate"})", "unknown request"},
      {"unknown object", R"({"op":"get","object":999,"name":"Name"})", "unknown object id"},
      {"object id of the wrong type", R"({"op":"get","object":"1","name":"Name"})", "object id"},
      {"name of the wrong type", json({{"op", "get"}, {"object", id}, {"name", 7}}).dump(),
       "\"name\""},
      {"args not a list",
       json({{"op", "get"}, {"object", id}, {"name", "Name"}, {"args", "x"}}).dump(), "\"args\""},
      {"huge array header",
       json({{"op", "get"},
             {"object", id},
             {"name", "Name"},
             {"args",
              {{{"type", "array"},
                {"rows", 1000000},
                {"columns", 1000000},
                {"items", json::array()}}}}})
           .dump(),
       "array"},
      {"integer beyond 32 bits",
       json({{"op", "get"}, {"object", id}, {"name", "Name"}, {"args", {1099511627776LL}}}).dump(),
       "32 bits"},
      {"unknown value type",
       json({{"op", "get"}, {"object", id}, {"name", "Name"}, {"args", {{{"type", "currency"}}}}})
           .dump(),
       "unknown type"},
      {"arrays nested too deep",
       json({{"op", "get"}, {"object", id}, {"name", "Name"}, {"args", {nested}}}).dump(),
       "deeply"},
      {"argument naming an unknown object",
       json({{"op", "get"},
             {"object", id},
             {"name", "Name"},
             {"args", {{{"type", "object"}, {"id", 424242}}}}})
           .dump(),
       "unknown object id"},
      {"put without a value", json({{"op", "put"}, {"object", id}, {"name", "Name"}}).dump(),
       "\"value\""},
      {"unknown member", json({{"op", "get"}, {"object", id}, {"name", "Quit"}}).dump(),
       "Unknown name: Quit"},
      {"release not a list", json({{"op", "dump"}, {"release", 5}}).dump(), "\"release\""},
      {"another program", R"({"op":"attach","prog_id":"Word.Application"})",
       "Operation unavailable"},
      {"an id released by the same request",
       json({{"op", "get"}, {"object", id + 1}, {"name", "Name"}, {"release", {id + 1}}}).dump(),
       "unknown object id"},
  };
  // id + 1 is the workbook, a second object this connection holds.
  wire::send_message(conn, {{"op", "get"}, {"object", id}, {"name", "ActiveWorkbook"}});
  ASSERT_EQ((*wire::receive_message(conn))["result"]["id"], id + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    send_frame(conn, static_cast<std::uint32_t>(c.body.size()), c.body);
    const auto answer = wire::receive_message(conn);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->contains("error")) << answer->dump();
    EXPECT_NE((*answer)["error"].get<std::string>().find(c.error), std::string::npos)
        << (*answer)["error"];
  }
  // The same connection still works.
  wire::send_message(conn,
                     {{"op", "get"}, {"object", id}, {"name", "Name"}, {"args", json::array()}});
  EXPECT_EQ((*wire::receive_message(conn))["result"], "Microsoft Excel");
  ::close(conn);
}

TEST_F(StandinTest, BrokenConnectionsDoNotTakeTheServerDown) {
  start();
  {
    // Fill enough cells that reading them back is more than a socket buffer holds.
    const ObjectRef app = automation::get_active_object("Excel.Application");
    const ObjectRef sheet =
        object(object(object(app->get("ActiveWorkbook"))->get("Sheets"))->get("Item", {1}));
    object(sheet->get("Range", {std::string("A1:J2000")}))->put("Value", std::string("Rechnung"));
  }
  struct Case {
    const char* name;
    std::function<void(int)> send;
  };
  const Case cases[] = {
      {"a length beyond the limit", [](int fd) { send_frame(fd, 0xFFFFFFFFu, "{}"); }},
      {"half a length", [](int fd) { ASSERT_EQ(::send(fd, "\0\0", 2, MSG_NOSIGNAL), 2); }},
      {"half a body", [](int fd) { send_frame(fd, 100, R"({"op":"du)"); }},
      {"gone before the answer",
       [](int fd) {
         wire::send_message(fd, {{"op", "attach"}, {"prog_id", "Excel.Application"}});
         const auto app = wire::receive_message(fd);
         const auto id = (*app)["result"]["id"].get<std::int64_t>();
         // A large answer is being written while the client is already gone.
         wire::send_message(fd, {{"op", "dump"}, {"release", {id}}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = raw_connection();
    c.send(fd);
    if (std::string(c.name) == "a length beyond the limit") {
      EXPECT_TRUE(closed_by_server(fd));
    }
    ::close(fd);
    // The server goes on serving others.
    const Outcome result = run({"dump"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(json::parse(result.out)["workbooks"][0]["sheets"][0]["cells"]["J2000"], "Rechnung");
  }
  const ObjectRef app = automation::get_active_object("Excel.Application");
  EXPECT_EQ(app->get("Name"), Value(std::string("Microsoft Excel")));
}

TEST_F(StandinTest, PeersOfAnotherUserAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the server as another user";
  constexpr uid_t nobody = 65534;
  // The server runs as nobody, from a copy of the binary in a folder nobody owns.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);
  const std::string home = (dir_ / "nobody").string();
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  const std::string binary = home + "/standin-binary";
  fs::copy_file(standin, binary);
  ASSERT_EQ(::chown(home.c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chown(binary.c_str(), nobody, nobody), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) _exit(126);
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execl(binary.c_str(), binary.c_str(), "run", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{pid};

  const std::string socket = home + "/excel-standin/socket";
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    fd = wire::connect_socket(socket);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(fd, 0) << "the server did not come up";
  try {
    wire::send_message(fd, {{"op", "attach"}, {"prog_id", "Excel.Application"}});
  } catch (const wire::WireError&) {
    // already closed by the server: refused just as well
  }
  EXPECT_TRUE(closed_by_server(fd));
  ::close(fd);

  // Refusing the peer did not end the server; it stops cleanly on SIGTERM.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  reaper.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(fs::exists(socket));
  // The client side also refuses a folder that belongs to someone else.
  ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  try {
    automation::get_active_object("Excel.Application");
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("belongs to another user"), std::string::npos)
        << error.what();
  }
}

}  // namespace
