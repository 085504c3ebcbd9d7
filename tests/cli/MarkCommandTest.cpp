// voidpin-mark as a compile script runs it: exit codes, the two streams, and the faults that
// need a process of their own (a file size limit, a user without root's rights).
#include "core/mark/CheckMap.h"
#include "core/mark/MarkerEntity.h"
#include "core/mark/PointFile.h"

#include "support/MapText.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace voidpin {
namespace {

using testing::FileSnapshot;
using testing::folderListing;
using testing::readBytes;
using testing::runProgram;
using testing::ScratchFolder;

#ifdef _WIN32
// The build's paths are not Windows paths; the program is built beside this one.
const std::string kMark = testing::programBeside("voidpin-mark.exe");
#else
const std::string kMark = VOIDPIN_MARK_PATH;
#endif

testing::CommandResult runMark(const std::vector<std::string>& arguments) {
    return runProgram(kMark, arguments);
}

// Messages and usage are text: on Windows the C runtime writes each line break as CR LF.
// The marker of --print is bytes and is compared as it stands.
std::string textOf(std::string output) {
#ifdef _WIN32
    for (auto at = output.find("\r\n"); at != std::string::npos; at = output.find("\r\n", at))
        output.erase(at, 1);
#endif
    return output;
}

const char* const kWorkedExample = "{\r\n"
                                   "\"classname\" \"LEAK_MARK\"\r\n"
                                   "\"targetname\" \"My_Leak\"\r\n"
                                   "\"health\" \"1\"\r\n"
                                   "{\r\n"
                                   "( 110 -240 74 ) ( 130 -240 74 ) ( 130 -440 74 ) RED "
                                   "[ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n"
                                   "( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) RED "
                                   "[ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n"
                                   "( 110 -240 74 ) ( 110 -440 74 ) ( 110 -440 54 ) RED "
                                   "[ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
                                   "( 130 -240 54 ) ( 130 -440 54 ) ( 130 -440 74 ) RED "
                                   "[ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
                                   "( 130 -240 74 ) ( 110 -240 74 ) ( 110 -240 54 ) RED "
                                   "[ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
                                   "( 130 -440 54 ) ( 110 -440 54 ) ( 110 -440 74 ) RED "
                                   "[ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
                                   "}\r\n"
                                   "}\r\n";

class MarkCommandTest : public ::testing::Test {
protected:
    ScratchFolder m_folder;
    std::string m_leak = m_folder.write("trace.lin", "120.500000 -340.250000 64.000000\n");
    std::string m_map = m_folder.write("level.map", "");

    // Writes the trace again, as a compile leaves it: not older than a map written before,
    // so marking gives no stale warning.
    void compileAgain() const { m_folder.write("trace.lin", "120.500000 -340.250000 64.000000\n"); }
};

TEST_F(MarkCommandTest, PrintWritesTheWorkedExampleAndTouchesNoMap) {
    const auto before = FileSnapshot::of(m_map);
    const auto result = runMark({"--print", m_leak});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kWorkedExample);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(FileSnapshot::of(m_map), before);
}

TEST_F(MarkCommandTest, MarkingAnEmptyMapGivesTheSameBytesAsPrint) {
    const auto result = runMark({m_leak, m_map});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(textOf(result.out), "Leak has been marked\n");
    EXPECT_EQ(readBytes(m_map), kWorkedExample);
}

TEST_F(MarkCommandTest, OptionsAreTakenAsBytesInEitherForm) {
    const auto result = runMark({"--texture", "{BLUE", "--class=", "--name", " two words ",
                                 "--size=-4,4,x10", "--print", m_leak});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\"classname\" \"\"\r\n\"targetname\" \" two words \"\r\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("( 118 -338 72 ) ( 122 -338 72 ) ( 122 -342 72 ) {BLUE "),
              std::string::npos);
}

TEST_F(MarkCommandTest, FormatChoosesTheFacesFormOtherwiseTheMapDecides) {
    const std::string standardTail = " RED 0 0 0 1 1\r\n";
    const std::string quake2Tail = " RED 0 0 0 1 1 0 0 0\r\n";
    const std::string valveTail = " RED [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n";

    const auto printed = runMark({"--format", "standard", "--print", m_leak});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_NE(printed.out.find("( 130 -440 74 )" + standardTail), std::string::npos);

    const std::string standardMap = "{\r\n\"classname\" \"worldspawn\"\r\n{\r\n"
                                    "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK 0 0 0 1 1\r\n}\r\n}\r\n";
    const std::string detected = m_folder.write("standard.map", standardMap);
    ASSERT_EQ(runMark({m_leak, detected}).exitCode, 0);
    std::string standardMarker;
    for (const auto& line : MarkerEntityLines({120, -340, 64}, {20, 200, 20}, "RED", "LEAK_MARK",
                                              "My_Leak", FaceFormat::Standard))
        standardMarker += line + "\r\n";
    EXPECT_EQ(readBytes(detected), standardMap + standardMarker);

    const std::string chosen = m_folder.write("chosen.map", standardMap);
    ASSERT_EQ(runMark({"--format=quake2", m_leak, chosen}).exitCode, 0);
    EXPECT_NE(readBytes(chosen).find("( 130 -440 74 )" + quake2Tail), std::string::npos);
    ASSERT_EQ(runMark({"--format=valve", m_leak, chosen}).exitCode, 0);
    EXPECT_NE(readBytes(chosen).find("( 130 -440 74 )" + valveTail), std::string::npos);
}

TEST_F(MarkCommandTest, ReplaceSaysHowManyEarlierMarkersWent) {
    const char* const lines[] = {"Leak has been marked\n",
                                 "Leak has been marked (1 earlier marker removed)\n",
                                 "Leak has been marked (2 earlier markers removed)\n"};
    for (std::size_t earlier = 0; earlier < 3; ++earlier) {
        std::string text = "{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";
        for (std::size_t i = 0; i < earlier; ++i)
            text += kWorkedExample;
        const std::string map = m_folder.write("replace.map", text);
        const auto result = runMark({"--replace", m_leak, map});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(textOf(result.out), lines[earlier]);
        EXPECT_EQ(readBytes(map),
                  std::string("{\r\n\"classname\" \"worldspawn\"\r\n}\r\n") + kWorkedExample);
    }
    // Without --replace nothing goes and the line says nothing more.
    const auto plain = runMark({m_leak, m_folder.file("replace.map")});
    EXPECT_EQ(textOf(plain.out), "Leak has been marked\n");
}

struct BesideCase {
    const char* name;
    std::vector<std::string> traces; // written beside the map, in this order
    std::string used;                // the trace that marks, empty for none
};

TEST_F(MarkCommandTest, WithTheMapAloneTheTraceBesideItMarks) {
    const BesideCase cases[] = {
        {"lin", {"e1m1.lin"}, "e1m1.lin"},
        {"pts", {"e1m1.pts"}, "e1m1.pts"},
        {"both: lin first", {"e1m1.pts", "e1m1.lin"}, "e1m1.lin"},
        {"none", {}, ""},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "run" + std::to_string(run++);
        m_folder.makeFolder(folder);
        // Each trace a point of its own, so the marker shows which one was read.
        int x = 0;
        for (const auto& trace : c.traces)
            m_folder.write(folder + "/" + trace, std::to_string(x += 100) + ".0 0.0 0.0\n");
        const std::string map = m_folder.write(folder + "/e1m1.map", "");
        const auto before = FileSnapshot::of(map);
        const auto result = runMark({map});
        if (c.used.empty()) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(textOf(result.err), "voidpin-mark: No leak file beside map " + map + "\n");
            EXPECT_EQ(FileSnapshot::of(map), before);
            continue;
        }
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const auto printed = runMark({"--print", m_folder.file(folder + "/" + c.used)});
        EXPECT_EQ(readBytes(map), printed.out);
    }
}

// The window program answers its command line the same way, before it needs a display.
#ifdef VOIDPIN_WINDOW_PATH
#ifdef _WIN32
const std::string kWindow = testing::programBeside("voidpin.exe");
#else
const std::string kWindow = VOIDPIN_WINDOW_PATH;
#endif
#endif

const std::string& programNamed([[maybe_unused]] const std::string& name) {
#ifdef VOIDPIN_WINDOW_PATH
    if (name == "voidpin")
        return kWindow;
#endif
    return kMark;
}

// A usage error as GNU programs say it: the problem, then where the help is.
std::string usageError(const std::string& program, const std::string& problem) {
    return program + ": " + problem + "\nTry '" + program + " --help' for more information.\n";
}

struct UsageCase {
    std::string program; // its name, as in its messages
    std::string arguments;
    int exitCode;
    std::string outStart;
    std::string err; // the whole of standard error
};

TEST_F(MarkCommandTest, HelpVersionAndUsageErrors) {
    const std::string mark = "voidpin-mark";
    const std::string window = "voidpin";
    const std::string files = "expected LEAKFILE and MAPFILE";
    std::vector<UsageCase> cases = {
        {mark, "--help", 0, "Usage: voidpin-mark", ""},
        {mark, "--version", 0, "voidpin-mark (Voidpin) 0.1B\n", ""},
        {mark, "", 2, "", usageError(mark, files)},
        {mark, "a.lin", 2, "", usageError(mark, files)},
        {mark, "--replace A.PTS", 2, "", usageError(mark, files)},
        {mark, "a.lin b.map c", 2, "", usageError(mark, files)},
        {mark, "--print a.lin b.map", 2, "", usageError(mark, "--print takes one LEAKFILE")},
        {mark, "--colour red a.lin b.map", 2, "", usageError(mark, "unknown option --colour")},
        {mark, "--bogus a b", 2, "", usageError(mark, "unknown option --bogus")},
        {mark, "a.lin b.map --size", 2, "", usageError(mark, "option --size needs a value")},
        {mark, "--locate a.lin", 2, "", usageError(mark, files)},
        {mark, "--at middle a.lin b.map", 2, "",
         usageError(mark, "--at takes first, hole or holes, not middle")},
        {mark, "--at holes a.lin b.map", 2, "",
         usageError(mark, "--at holes takes MAPFILE alone: its holes are the map's own")},
        {mark, "--at holes --print a.lin", 2, "",
         usageError(mark, "--at holes needs the map: give MAPFILE without --print")},
        {mark, "--at hole --print a.lin", 2, "",
         usageError(mark, "--at hole needs the map: give LEAKFILE and MAPFILE without --print")},
        {mark, "--format Valve a.lin b.map", 2, "",
         usageError(mark, "--format takes valve, standard, quake2 or brushdef, not 'Valve'")},
        {mark, "--game doom a.lin b.map", 2, "",
         usageError(mark, "--game takes quake, halflife, quake2 or quake3, not 'doom'")},
        {mark, "--format= a.lin b.map", 2, "",
         usageError(mark, "--format takes valve, standard, quake2 or brushdef, not ''")},
        {mark, "--check a.lin", 2, "", usageError(mark, "--check takes one MAPFILE")},
        {mark, "--check a.map b.map", 2, "", usageError(mark, "--check takes one MAPFILE")},
        {mark, "--trace t.pts a.lin b.map", 2, "",
         usageError(mark, "--trace goes with --check or --watch")},
        {mark, "--watch a.lin", 2, "", usageError(mark, "--watch takes one MAPFILE")},
        {mark, "--check --trace b.MAP a.map", 2, "",
         usageError(mark, "--trace writes a point file, not a .map: b.MAP")},
        {mark, "--check --shaders= a.map", 2, "", usageError(mark, "--shaders needs a folder")},
        {mark, "--check --game quake2 --shaders scripts a.map", 2, "",
         usageError(mark, "--shaders goes with Quake 3 maps, not --game quake2")},
        {mark, "--picture p.svg a.lin b.map", 2, "",
         usageError(mark, "--picture goes with --check or --watch")},
        {mark, "--check --picture a.map a.map", 2, "",
         usageError(mark, "--picture writes an SVG file, its name ending in .svg: a.map")},
        {mark, "--check --compiler qbsp a.map", 2, "",
         usageError(mark, "--compiler takes ericw-tools, sdhlt, q2tools or q3map2, not 'qbsp'")},
        {mark, "--check --game quake --compiler q2tools a.map", 2, "",
         usageError(mark, "q2tools does not compile quake maps")},
        {mark, "--check --compiler ericw-tools --game halflife a.map", 2, "",
         usageError(mark, "ericw-tools does not compile halflife maps")},
    };
#ifdef VOIDPIN_WINDOW_PATH
    const std::vector<UsageCase> windowCases = {
        {window, "--help", 0, "Usage: voidpin", ""},
        {window, "--version", 0, "voidpin (Voidpin) 0.1B\n", ""},
        {window, "--bogus", 2, "", usageError(window, "unknown option --bogus")},
        {window, "a.lin b.map --texture RED", 2, "",
         usageError(window, "unknown option --texture")},
        {window, "--compiler=q3 a.map", 2, "",
         usageError(window, "--compiler takes ericw-tools, sdhlt, q2tools or q3map2, not 'q3'")},
        {window, "a.map --compiler", 2, "", usageError(window, "option --compiler needs a value")},
    };
    cases.insert(cases.end(), windowCases.begin(), windowCases.end());
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + c.arguments);
        std::vector<std::string> arguments;
        std::istringstream words(c.arguments);
        for (std::string word; words >> word;)
            arguments.push_back(word);
        const auto result = runProgram(programNamed(c.program), arguments);
        const std::string out = textOf(result.out);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(out.rfind(c.outStart, 0), 0u) << out;
        EXPECT_EQ(textOf(result.err), c.err);
    }
}

TEST_F(MarkCommandTest, AFailureIsOneLineOnStandardErrorAndExitCodeOne) {
    const std::string missing = m_folder.file("missing.lin");
    const auto before = FileSnapshot::of(m_map);
    const auto result = runMark({missing, m_map});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(textOf(result.err), "voidpin-mark: Cannot open file " + missing + "\n");
    EXPECT_EQ(FileSnapshot::of(m_map), before);
}

// A room 256 units square and 128 high whose north wall (y 256..272) is missing, and the
// trace qbsp writes for it: the light, then out through the missing wall.
class HoleCommandTest : public MarkCommandTest {
protected:
    std::string m_room = m_folder.write(
        "room.map", testing::entity("\"classname\" \"worldspawn\"\r\n",
                                    testing::boxBrush(-16, -16, -16, 272, 272, 0) +
                                        testing::boxBrush(-16, -16, 128, 272, 272, 144) +
                                        testing::boxBrush(-16, 0, 0, 0, 256, 128) +
                                        testing::boxBrush(-16, -16, 0, 272, 0, 128) +
                                        testing::boxBrush(256, 0, 0, 272, 256, 128)) +
                        testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 64 64\"\r\n"));
    std::string m_trace =
        m_folder.write("room.pts", "128 64 64\n128 256 64\n128 256 64\n128 400 64\n");
};

TEST_F(HoleCommandTest, LocatePrintsTheHoleAndAtHoleMarksIt) {
    const auto before = FileSnapshot::of(m_room);
    const auto located = runMark({"--locate", m_trace, m_room});
    ASSERT_EQ(located.exitCode, 0) << located.err;
    EXPECT_EQ(located.err, "");
    EXPECT_EQ(FileSnapshot::of(m_room), before);
    std::istringstream words(textOf(located.out));
    LeakPoint hole;
    std::string rest;
    ASSERT_TRUE(words >> hole.x >> hole.y >> hole.z) << located.out;
    EXPECT_FALSE(words >> rest) << located.out;
    EXPECT_EQ(textOf(located.out), std::to_string(hole.x) + " " + std::to_string(hole.y) + " " +
                                       std::to_string(hole.z) + "\n");
    // Where the north wall should stand, on the trace's line.
    EXPECT_EQ(hole.x, 128);
    EXPECT_GE(hole.y, 248);
    EXPECT_LE(hole.y, 280);
    EXPECT_EQ(hole.z, 64);

    // The map alone: the trace beside it, room.pts, is the one used.
    const auto beside = runMark({"--locate", m_room});
    EXPECT_EQ(beside.exitCode, 0) << beside.err;
    EXPECT_EQ(beside.out, located.out);

    const std::string original = readBytes(m_room);
    const auto marked = runMark({"--at", "hole", "--size", "32,32,32", m_trace, m_room});
    ASSERT_EQ(marked.exitCode, 0) << marked.err;
    EXPECT_EQ(textOf(marked.out), "Leak has been marked\n");
    std::string marker;
    for (const auto& line : MarkerEntityLines(hole, {32, 32, 32}, "RED", "LEAK_MARK", "My_Leak"))
        marker += line + "\r\n";
    EXPECT_EQ(readBytes(m_room), original + marker);

    // --at first, the default, still marks the trace's first point.
    const auto first = runMark({"--at=first", m_trace, m_room});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::string firstMarker;
    for (const auto& line :
         MarkerEntityLines({128, 64, 64}, {20, 200, 20}, "RED", "LEAK_MARK", "My_Leak"))
        firstMarker += line + "\r\n";
    EXPECT_EQ(readBytes(m_room), original + marker + firstMarker);
}

TEST_F(HoleCommandTest, GameChoosesWhoseRulesSayWhatSeals) {
    // The same room built as one func_detail: Half-Life's compiler counts its brushes as
    // walls, Quake's counts none.
    std::string room = readBytes(m_room);
    room.replace(room.find("worldspawn"), 10, "func_detail");
    const std::string detail =
        m_folder.write("detail.map", testing::entity("\"classname\" \"worldspawn\"\r\n") + room);
    const std::string trace = m_folder.write("detail.pts", readBytes(m_trace));
    const auto halfLife = runMark({"--locate", "--game=halflife", trace, detail});
    EXPECT_EQ(halfLife.exitCode, 0) << halfLife.err;
    EXPECT_EQ(halfLife.out, runMark({"--locate", m_trace, m_room}).out);
    const auto quake = runMark({"--locate", "--game", "quake", trace, detail});
    EXPECT_EQ(quake.exitCode, 1);
    EXPECT_EQ(textOf(quake.err), "voidpin-mark: No hole found along the trace in " + trace + "\n");
    // Nothing in the map names its game and qbsp's trace tells none: Quake's rules.
    EXPECT_EQ(runMark({"--locate", trace, detail}).err, quake.err);
}

TEST_F(HoleCommandTest, CheckSaysWhetherTheMapLeaksAndWhereAndTouchesNoMap) {
    const std::string sealed = m_folder.write(
        "sealed.map",
        readBytes(m_room).substr(0, readBytes(m_room).find("}\r\n}\r\n") + 3) +
            testing::boxBrush(-16, 256, 0, 272, 272, 128) + "}\r\n" +
            testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 64 64\"\r\n"));
    const auto quiet = runMark({"--check", sealed});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(textOf(quiet.out), "sealed\n");

    const auto before = FileSnapshot::of(m_room);
    const std::string path = m_folder.file("path.pts");
    const auto leaking = runMark({"--check", "--trace", path, m_room});
    EXPECT_EQ(leaking.exitCode, 3) << leaking.err;
    EXPECT_EQ(leaking.err, "");
    // "leaks 1", then the hole: its centre, its box and the entities that reach the void
    // through it. The north wall is missing: the hole is where it stood, across the room.
    std::istringstream lines(textOf(leaking.out));
    std::string word;
    int count = 0;
    ASSERT_TRUE(lines >> word >> count) << leaking.out;
    EXPECT_EQ(word, "leaks");
    ASSERT_EQ(count, 1);
    int numbers[10];
    for (int& n : numbers)
        ASSERT_TRUE(lines >> n) << leaking.out;
    EXPECT_FALSE(lines >> word) << leaking.out;
    EXPECT_GE(numbers[1], 256);
    EXPECT_LE(numbers[1], 272);
    EXPECT_EQ(numbers[3], 0); // the box spans the room's width
    EXPECT_EQ(numbers[6], 256);
    EXPECT_EQ(numbers[9], 1); // the light
    EXPECT_EQ(FileSnapshot::of(m_room), before);
    // The path, as a .pts: from the light, one point a line, out past the missing wall.
    std::istringstream points(readBytes(path));
    double x, y, z, lastY = 0;
    ASSERT_TRUE(points >> x >> y >> z);
    EXPECT_EQ(x, 128);
    EXPECT_EQ(y, 64);
    EXPECT_EQ(z, 64);
    while (points >> x >> y >> z)
        lastY = y;
    EXPECT_GT(lastY, 272);
}

TEST_F(HoleCommandTest, AtHolesMarksEachHoleOfTheMapsOwnCheck) {
    const auto marked = runMark({"--at", "holes", m_room});
    ASSERT_EQ(marked.exitCode, 0) << marked.err;
    // The one hole, where the north wall is missing, and the marker there.
    std::istringstream lines(textOf(marked.out));
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "Leak has been marked, at:");
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(lines >> x >> y >> z) << marked.out;
    EXPECT_GE(y, 256);
    EXPECT_LE(y, 272);
    const std::string map = readBytes(m_room);
    EXPECT_NE(map.find("\"classname\" \"LEAK_MARK\""), std::string::npos);
    // Marked again with --replace, the map keeps one marker.
    ASSERT_EQ(runMark({"--at", "holes", "--replace", m_room}).exitCode, 0);
    const std::string again = readBytes(m_room);
    EXPECT_EQ(again.find("LEAK_MARK"), again.rfind("LEAK_MARK"));
}

// Voidpin's own point file beside a map, as the watch writes it, is the map's check written
// out and no compiler's trace: --at hole and --locate answer with every hole, as with the map
// alone. A compiler's trace in its place answers with the hole it leaves through.
TEST_F(HoleCommandTest, VoidpinsOwnPointFileBesideTheMapAnswersAsTheMapAlone) {
    // The room with its north wall back but for a door at x 32..96, and a slit 2 wide through
    // its east wall at y 127..129.
    const std::string twoHoles =
        testing::entity("\"classname\" \"worldspawn\"\r\n",
                        testing::boxBrush(-16, -16, -16, 272, 272, 0) +
                            testing::boxBrush(-16, -16, 128, 272, 272, 144) +
                            testing::boxBrush(-16, 0, 0, 0, 256, 128) +
                            testing::boxBrush(-16, -16, 0, 272, 0, 128) +
                            testing::boxBrush(-16, 256, 0, 32, 272, 128) +
                            testing::boxBrush(96, 256, 0, 272, 272, 128) +
                            testing::boxBrush(256, 0, 0, 272, 127, 128) +
                            testing::boxBrush(256, 129, 0, 272, 256, 128)) +
        testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 128 64\"\r\n");
    for (const Game game : {Game::Quake, Game::HalfLife, Game::Quake3}) {
        const std::string name(NameOf(game));
        SCOPED_TRACE(name);
        const std::string gameOption = "--game=" + name;
        const std::string map = m_folder.write(name + ".map", twoHoles);
        const std::string alone = m_folder.write(name + "-alone.map", twoHoles);
        const MapCheck checked = CheckMap(map, game);
        ASSERT_EQ(checked.check.holes.size(), 2U);
        const std::vector<WrittenPointFile> files =
            WritePointFiles(map, checked.game, checked.compiler, checked.check.path);

        const auto located = runMark({"--locate", gameOption, map});
        EXPECT_EQ(located.exitCode, 0) << located.err;
        EXPECT_EQ(located.out, runMark({"--locate", gameOption, alone}).out);
        EXPECT_EQ(std::count(located.out.begin(), located.out.end(), '\n'), 2);
        for (const WrittenPointFile& file : files) {
            EXPECT_EQ(runMark({"--locate", gameOption, file.path, map}).out, located.out)
                << file.path;
        }

        const auto marked = runMark({"--at", "hole", gameOption, map});
        ASSERT_EQ(marked.exitCode, 0) << marked.err;
        EXPECT_EQ(textOf(marked.out).rfind("2 holes have been marked, at:\n", 0), 0U) << marked.out;
        EXPECT_EQ(marked.out, runMark({"--at", "holes", gameOption, alone}).out);
        EXPECT_EQ(readBytes(map), readBytes(alone));

        // qbsp's trace out through the slit in its place: the slit alone.
        const std::string trace = m_folder.write(name + ".pts", "128 128 64\n256 128 64\n"
                                                                "272 128 64\n400 128 64\n");
        const auto compiled = runMark({"--locate", gameOption, trace, alone});
        EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
        std::istringstream words(compiled.out);
        LeakPoint hole;
        std::string rest;
        ASSERT_TRUE(words >> hole.x >> hole.y >> hole.z) << compiled.out;
        EXPECT_FALSE(words >> rest) << compiled.out;
        EXPECT_GE(hole.x, 240);
        EXPECT_LE(hole.x, 288);
        EXPECT_GE(hole.y, 111);
        EXPECT_LE(hole.y, 145);
    }
}

// The room closed, its light inside, and a monster that stands outside it, above the room or
// beyond any editor's reach.
class OutsideCommandTest : public HoleCommandTest {
protected:
    std::string closedWith(const std::string& origin) const {
        const std::string room = readBytes(m_room);
        return room.substr(0, room.find("}\r\n}\r\n") + 3) +
               testing::boxBrush(-16, 256, 0, 272, 272, 128) + "}\r\n" +
               testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 64 64\"\r\n") +
               testing::entity("\"classname\" \"monster_army\"\r\n\"origin\" \"" + origin +
                               "\"\r\n");
    }
    // The line of the second entity's origin: the map's last line but one.
    static int originLine(const std::string& map) {
        return static_cast<int>(std::count(map.begin(), map.end(), '\n')) - 1;
    }
};

TEST_F(OutsideCommandTest, AnEntityOutsideIsNamedAndMarkedWhereItStands) {
    const std::string text = closedWith("128 64 400");
    const std::string map = m_folder.write("outside.map", text);
    const std::string line = " outside (line " + std::to_string(originLine(text)) + ")";

    const std::string path = m_folder.file("path.pts");
    const auto checked = runMark({"--check", "--trace", path, map});
    EXPECT_EQ(checked.exitCode, 3) << checked.err;
    EXPECT_EQ(textOf(checked.out), "leaks 1\n128 64 400  monster_army " + line + "\n");
    std::istringstream points(readBytes(path));
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(points >> x >> y >> z);
    EXPECT_EQ(z, 400); // the way to the void starts at the entity

    // qbsp's trace: from the entity, straight out.
    const std::string trace = m_folder.write("outside.pts", "128 64 400\n128 64 420\n");
    const auto located = runMark({"--locate", trace, map});
    EXPECT_EQ(located.exitCode, 0) << located.err;
    EXPECT_EQ(textOf(located.out), "128 64 400  monster_army " + line + "\n");

    const std::string original = readBytes(map);
    const auto marked = runMark({"--at", "hole", "--size", "32,32,32", trace, map});
    ASSERT_EQ(marked.exitCode, 0) << marked.err;
    EXPECT_EQ(textOf(marked.out),
              "Leak has been marked\nmonster_army at 128 64 400 stands outside the map\n");
    std::string marker;
    for (const auto& l :
         MarkerEntityLines({128, 64, 400}, {32, 32, 32}, "RED", "LEAK_MARK", "My_Leak"))
        marker += l + "\r\n";
    EXPECT_EQ(readBytes(map), original + marker);
}

TEST_F(OutsideCommandTest, AtHolesCountsEntitiesOutsideAsLeaks) {
    const std::string map = m_folder.write(
        "two.map",
        closedWith("128 64 400") +
            testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 64 -400\"\r\n"));
    const auto marked = runMark({"--at", "holes", map});
    ASSERT_EQ(marked.exitCode, 0) << marked.err;
    EXPECT_EQ(textOf(marked.out).substr(0, textOf(marked.out).find('\n')),
              "2 leaks have been marked, at:");
}

TEST_F(OutsideCommandTest, AnEntityBeyondReachIsNamedAndNotMarked) {
    const std::string text = closedWith("1e30 1e30 1e30");
    const std::string map = m_folder.write("far.map", text);
    const std::string named = "monster_army at 1e+30 1e+30 1e+30 (line " +
                              std::to_string(originLine(text)) +
                              ") stands outside the map, too far off to mark";
    const auto checked = runMark({"--check", map});
    EXPECT_EQ(checked.exitCode, 3) << checked.err;
    EXPECT_EQ(textOf(checked.out), "leaks 1\n1e+30 1e+30 1e+30  monster_army  outside (line " +
                                       std::to_string(originLine(text)) + ")\n");
    // The compiler's trace holds points as far off, and is read.
    const std::string trace = m_folder.write("far.pts", "1e+30 1e+30 1e+30\n1e+30 1e+30 1e+30\n");
    const auto located = runMark({"--locate", trace, map});
    EXPECT_EQ(located.exitCode, 0) << located.err;
    EXPECT_EQ(textOf(located.out), textOf(checked.out).substr(std::string("leaks 1\n").size()));
    const auto before = FileSnapshot::of(map);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--at", "hole", trace, map},
          std::vector<std::string>{"--at", "holes", map}}) {
        const auto refused = runMark(arguments);
        EXPECT_EQ(refused.exitCode, 1) << refused.out;
        EXPECT_EQ(textOf(refused.err), "voidpin-mark: " + named + ": no marker added\n");
        EXPECT_EQ(FileSnapshot::of(map), before);
    }
}

TEST_F(HoleCommandTest, AMapThatCannotBeReadOrHasNoHoleIsLeftAlone) {
    const std::string broken =
        m_folder.write("broken.map", "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) oops\n}\n}\n");
    // Traces written after the maps, so that no warning about an older trace comes first.
    const std::string trace = m_folder.write("after.pts", readBytes(m_trace));
    // The room closed by a north wall: neither the search nor the map's own check finds a hole.
    const std::string sealed = m_folder.write(
        "sealed.map",
        readBytes(m_room).substr(0, readBytes(m_room).find("}\r\n}\r\n") + 3) +
            testing::boxBrush(-16, 256, 0, 272, 272, 128) + "}\r\n" +
            testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 64 64\"\r\n"));
    const std::string sealedTrace = m_folder.write("inside.pts", "128 64 64\n128 128 64\n");
    // A floor alone, with a light above it: nothing closes the light in.
    const std::string open = m_folder.write(
        "open.map", testing::entity("\"classname\" \"worldspawn\"\r\n",
                                    testing::boxBrush(-16, -16, -16, 272, 272, 0)) +
                        testing::entity("\"classname\" \"light\"\r\n\"origin\" \"128 64 64\"\r\n"));
    struct FailureCase {
        std::vector<std::string> arguments;
        std::string map;
        std::string message;
    };
    const FailureCase cases[] = {
        {{"--locate", trace, broken}, broken, "Cannot read map " + broken + " at line 4"},
        {{"--at", "hole", trace, broken}, broken, "Cannot read map " + broken + " at line 4"},
        {{"--check", broken}, broken, "Cannot read map " + broken + " at line 4"},
        {{"--at", "hole", sealedTrace, sealed},
         sealed,
         "No hole found along the trace in " + sealedTrace},
        {{"--at", "holes", open}, open, "No brush closes in light at 128 64 64: no marker added"},
    };
    for (const auto& c : cases) {
        const auto before = FileSnapshot::of(c.map);
        const auto result = runMark(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(textOf(result.err), "voidpin-mark: " + c.message + "\n");
        EXPECT_EQ(FileSnapshot::of(c.map), before) << c.message;
    }
}

#ifdef _WIN32
TEST_F(MarkCommandTest, AMapThatAnotherProgramHoldsOpenIsNotReplaced) {
    // This test holds the map open for reading, letting others read it but not replace it,
    // as an editor that has the map loaded might.
    const std::string map = m_folder.write("open.map", "}\r\n");
    compileAgain();
    const auto before = FileSnapshot::of(map);
    const auto listing = folderListing(m_folder.path());
    const HANDLE editor = CreateFileA(map.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(editor, INVALID_HANDLE_VALUE);
    const auto held = runMark({m_leak, map});
    CloseHandle(editor);
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_EQ(textOf(held.err), "voidpin-mark: Cannot create file " + map + "\n");
    EXPECT_EQ(FileSnapshot::of(map), before);
    EXPECT_EQ(folderListing(m_folder.path()), listing);

    // Once the other program lets go, the same command goes through.
    const auto released = runMark({m_leak, map});
    EXPECT_EQ(released.exitCode, 0) << released.err;
    EXPECT_EQ(readBytes(map).substr(0, 5), "}\r\n{\r");
}
#else
// Faults that need a process of its own with Linux's limits and users.

using testing::runningAsRoot;
using testing::runShell;
using testing::shellQuoted;

TEST_F(MarkCommandTest, ALeakFileOlderThanTheMapIsWarnedAboutAndStillMarks) {
    const std::string warning =
        "voidpin-mark: warning: leak file is older than the map: " + m_leak + "\n";
    ASSERT_EQ(runShell("touch -d '2026-01-01 10:00' " + shellQuoted(m_leak) + " && touch -d " +
                       "'2026-01-01 09:00' " + shellQuoted(m_map))
                  .exitCode,
              0);
    const auto fresh = runMark({m_leak, m_map});
    EXPECT_EQ(fresh.exitCode, 0);
    EXPECT_EQ(fresh.err, "");

    // Marking made the map newer than the trace: marking again without a compile is caught.
    const auto again = runMark({m_leak, m_map});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.err, warning);
    EXPECT_EQ(again.out, "Leak has been marked\n");
    EXPECT_EQ(readBytes(m_map), std::string(kWorkedExample) + kWorkedExample);

    ASSERT_EQ(runShell("touch -d '2026-01-01 08:00' " + shellQuoted(m_leak)).exitCode, 0);
    const std::string beside = m_folder.file("level.lin");
    ASSERT_EQ(runShell("cp -p " + shellQuoted(m_leak) + " " + shellQuoted(beside)).exitCode, 0);
    const auto alone = runMark({m_map});
    EXPECT_EQ(alone.exitCode, 0);
    EXPECT_EQ(alone.err,
              "voidpin-mark: warning: leak file is older than the map: " + beside + "\n");
}

TEST_F(MarkCommandTest, AWriteThatStopsShortKeepsTheMap) {
    // The file size limit stops the new map after 4 KiB; with SIGXFSZ ignored the write
    // fails instead of killing the process.
    std::string text;
    while (text.size() < 16 * 1024)
        text += "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) BRICK [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\r\n";
    const std::string map = m_folder.write("big.map", text);
    compileAgain();
    const auto before = FileSnapshot::of(map);
    const auto listing = folderListing(m_folder.path());
    const auto result = runShell("ulimit -f 4; trap '' XFSZ; " + shellQuoted(kMark) + " " +
                                 shellQuoted(m_leak) + " " + shellQuoted(map));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "voidpin-mark: Stream write error\n");
    EXPECT_EQ(FileSnapshot::of(map), before);
    EXPECT_EQ(folderListing(m_folder.path()), listing);
}

TEST_F(MarkCommandTest, AMapInAFolderTheUserMayNotWriteIsNotRewrittenInPlace) {
    if (!runningAsRoot())
        GTEST_SKIP() << "dropping to another user needs root";
    // The map itself is writable by everyone; only its folder is closed to the user.
    const std::string folder = m_folder.file("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(m_folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(m_leak.c_str(), 0644), 0);
    const std::string map = folder + "/level.map";
    const std::string created = m_folder.write("locked/level.map", "}\n");
    ASSERT_EQ(::chmod(created.c_str(), 0666), 0);
    compileAgain();
    const auto before = FileSnapshot::of(map);
    const auto result =
        runShell("setpriv --reuid=65534 --regid=65534 --clear-groups " + shellQuoted(kMark) + " " +
                 shellQuoted(m_leak) + " " + shellQuoted(map));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "voidpin-mark: Cannot create file " + map + "\n");
    EXPECT_EQ(FileSnapshot::of(map), before);
    EXPECT_EQ(folderListing(folder), "level.map\n");
}
#endif

} // namespace
} // namespace voidpin

namespace voidpin {
namespace {

TEST_F(OutsideCommandTest, SealClosesTheHolesPrintWritesTheSameTextAndTouchesNoMap) {
    const auto before = FileSnapshot::of(m_room);
    const auto printed = runMark({"--seal", "--print", m_room});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(FileSnapshot::of(m_room), before);
    EXPECT_EQ(printed.out.rfind("{\r\n\"classname\" \"func_group\"\r\n{\r\n", 0), 0u)
        << printed.out;
    // The hole's line goes beside the text, so that the text alone can be pasted.
    EXPECT_NE(printed.err.find(" sealed by 1 brush ("), std::string::npos) << printed.err;
    // Drawn too: the hole, and the brush that closes it.
    const std::string picture = m_folder.file("seal.svg");
    const auto drawn = runMark({"--seal", "--print", "--picture", picture, m_room});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_EQ(drawn.out, printed.out);
    EXPECT_NE(readBytes(picture).find("class=\"opening\""), std::string::npos);
    EXPECT_NE(readBytes(picture).find("class=\"added\""), std::string::npos);
    EXPECT_EQ(FileSnapshot::of(m_room), before);

    const std::string map = readBytes(m_room);
    const auto sealed = runMark({"--seal", m_room});
    ASSERT_EQ(sealed.exitCode, 0) << sealed.err;
    EXPECT_EQ(sealed.err, "");
    std::istringstream line(textOf(sealed.out));
    double x, y, z;
    std::string words[3];
    ASSERT_TRUE(line >> x >> y >> z >> words[0] >> words[1] >> words[2]) << sealed.out;
    EXPECT_EQ(words[0] + " " + words[1] + " " + words[2], "sealed by 1");
    EXPECT_GE(y, 256);
    EXPECT_EQ(readBytes(m_room), map + printed.out);
    EXPECT_EQ(runMark({"--check", m_room}).exitCode, 0);

    // Sealed now: nothing more is added.
    const auto again = runMark({"--seal", m_room});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(textOf(again.out), m_room + " is sealed: nothing to add\n");
    EXPECT_EQ(readBytes(m_room), map + printed.out);

    // An entity outside is named, not moved, and the exit says the map still leaks.
    const std::string outside = m_folder.write("outside.map", closedWith("128 600 64"));
    const auto named = runMark({"--seal", outside});
    EXPECT_EQ(named.exitCode, 3) << named.err;
    EXPECT_EQ(textOf(named.out), "monster_army at 128 600 64 stands outside the map: move it in\n");
    EXPECT_EQ(readBytes(outside), closedWith("128 600 64"));
}

TEST_F(HoleCommandTest, SealUsageErrors) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--seal", "--check", m_room},
             {"--seal", m_trace, m_room},
             {"--seal", m_trace},
             {"--seal", "--at", "holes", m_room},
             {"--seal", "--trace", m_folder.file("x.pts"), m_room}}) {
        const auto run = runMark(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments[1];
        EXPECT_NE(run.err.find("Try 'voidpin-mark --help'"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace voidpin
