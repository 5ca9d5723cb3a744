// Faults a user can make, each reported by plinket in one line on stderr with exit code 2 (the
// command line itself) or 1 (found while running), and none leaving any file behind.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "renderer/image_io/image_files.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket_testing {
namespace {

// Runs plinket as a separate process, once for each row of a table of faulty command lines, and
// checks how it fails. A row goes through one parameterized test: fixtures are written into a
// scratch folder and listed, "@" in the row is replaced by that folder's path, the program runs,
// and its exit code, its two output streams and the folder's listing are compared with what is
// expected. The listing has to be taken before the run, because it is the baseline for the last
// check. Rows and fixtures depend on each other: the file names, image sizes and header values set
// up here reappear in the expected messages.
struct BadInput {
  // Doubles as the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores, as GoogleTest requires.
  const char* what;
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  int exit_code;
  // A piece of the expected stderr text, looked for anywhere in it, so a row can leave out wording
  // that varies. "@" is replaced here too, because messages quote full paths.
  const char* message;
  // "NAME=value" entries for the program's environment, "@" as above.
  std::vector<std::string> environment = {};
};

// Fixtures every case may use: a small image, a two-frame sequence (frames 0 and 1 only), a
// file that is no image, scene files and a file where an output folder should be.
std::vector<std::string> SetUpFixtures(const ScratchFolder& folder) {
  // The size matters to several rows: 16x12 is 192 pixels, over the lowered limit of 100, and a
  // region of 8x8 at 10,10 would reach to 18, past both sides.
  const simhost::World layer = PatternLayer(16, 12, plinket::PixelDepth::k8);
  plinket::WriteFrameFile(layer, folder / "in.png");
  // The sequence stops at frame 1, so a request for frames 0-2 finds its first two inputs and
  // fails on seq_0002.png.
  plinket::WriteFrameFile(layer, folder / "seq_0000.png");
  plinket::WriteFrameFile(layer, folder / "seq_0001.png");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before plinket is started. The other text fixtures rely on the same.
  std::ofstream(folder / "junk.png") << "not an image";
  // Cut off inside the first light's object, so the parser reaches the end of the text with
  // brackets still open.
  std::ofstream(folder / "broken.json") << R"({"lights": [{"type": "point",)";
  // Well-formed JSON whose one fault is the spelling of the key "colour". It gets past the parser
  // and must be refused by the check of field names.
  std::ofstream(folder / "colour.json")
      << R"({"lights": [{"type": "ambient", "colour": [1,1,1]}]})";
  // A row writes to blocker/f_%04d.png. The folder it needs cannot be created while a regular file
  // holds that name.
  std::ofstream(folder / "blocker") << "a file, not a folder";
  std::ofstream(folder / "not_a_module.so") << "text";
  // A scene file past the size limit, sparse, so it takes no room on the disk.
  std::ofstream(folder / "huge.json").close();
  // One byte past the limit: 64 << 20 is 67108864, so the file has 67108865 bytes, which the
  // expected message gives as 65 MB. resize_file needs an existing file, hence the empty one
  // created first.
  std::filesystem::resize_file(folder / "huge.json", (std::uintmax_t{64} << 20) + 1);
  // Colour configurations that cannot be read, and one that names a LUT file that is missing.
  std::ofstream(folder / "empty.ocio").close();
  // The bracket opened after "roles:" is never closed, so this fails as YAML, before the meaning
  // of the configuration comes into play.
  std::ofstream(folder / "malformed.ocio")
      << "ocio_profile_version: 2\nroles: [scene_linear: lin\n";
  // The length is passed explicitly because the literal contains zero bytes. Built from the bare
  // pointer, the string would end at the first of them, after eight bytes. Binary mode keeps the
  // line-ending bytes as they are.
  std::ofstream(folder / "binary.ocio", std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x7f\x1b[2J\xff\xfe", 22);
  // A folder under a configuration's name: the path exists, so a test for existence alone would
  // not catch it.
  std::filesystem::create_directory(folder / "folder.ocio");
  // This configuration is meant to load. The missing gone.spi1d is needed just by the sRGB colour
  // space, so the fault appears when a conversion from sRGB to lin is built, and the rows expect
  // "cannot convert colours" instead of "cannot be read".
  std::ofstream(folder / "lut.ocio")
      << "ocio_profile_version: 2\n"
         "roles: {default: raw, scene_linear: lin, data: raw}\n"
         "file_rules:\n"
         "  - !<Rule> {name: Default, colorspace: default}\n"
         "displays: {screen: [!<View> {name: raw, colorspace: raw}]}\n"
         "colorspaces:\n"
         "  - !<ColorSpace> {name: raw, isdata: true}\n"
         "  - !<ColorSpace> {name: lin}\n"
         "  - !<ColorSpace>\n"
         "    name: sRGB\n"
         "    from_scene_reference: !<FileTransform> {src: gone.spi1d}\n";
  // Image headers that claim more than any layer may be, over two bytes of pixels.
  std::ofstream(folder / "bomb.pgm") << "P5\n100000 100000\n255\nxx";
  // 33000x2 is 66000 pixels, far below the pixel limit, so the limit of 30000 a side is what must
  // refuse it.
  std::ofstream(folder / "wide.pgm") << "P5\n33000 2\n255\nxx";
  // The reverse of wide.pgm: both sides are within 30000, but 8000 x 8000 is 64000000 pixels, over
  // the default limit of 50000000.
  std::ofstream(folder / "big.pgm") << "P5\n8000 8000\n255\nxx";
  // Plates whose display window passes the host's limit, whose windows lie where no sum of
  // them holds, and whose pixels are twenty times wider than tall.
  const auto plate = [&](const char* name, const std::function<void(OIIO::ImageSpec&)>& change) {
    // The constructor sets the display window equal to the 16x12 data window at the origin, so
    // each plate differs from a sound one just by what its change does.
    OIIO::ImageSpec header(16, 12, 3, OIIO::TypeDesc::HALF);
    // Must come before the image is built, because the image takes its own copy of the header.
    change(header);
    OIIO::ImageBuf image(header);
    OIIO::ImageBufAlgo::zero(image);
    // A plate that cannot be written is reported here with the library's reason. The setup still
    // goes on, so the row's own checks may fail after it.
    EXPECT_TRUE(image.write(folder / name)) << image.geterror();
  };
  // The data window stays 16x12, so a check of the pixel size alone would pass this plate. The
  // display window of 40000x12 is what breaks the limit of 30000.
  plate("wide_display.exr", [](OIIO::ImageSpec& h) { h.full_width = 40000; });
  // 1 << 28 is 268435456, beyond the 16777216 the message names. Both windows move together and
  // keep their size, so the position is the sole fault.
  plate("far.exr", [](OIIO::ImageSpec& h) { h.x = h.full_x = 1 << 28; });
  // Outside the accepted 1/10 to 10. The f suffix matters: it stores the attribute as a float.
  plate("par20.exr", [](OIIO::ImageSpec& h) { h.attribute("PixelAspectRatio", 20.0f); });
  // Other names of the inputs: hard links to the image and to the sequence's second frame.
  std::filesystem::create_hard_link(folder / "in.png", folder / "alias.png");
  // There is no copy_0000.png, so with frames 0-1 the first output name is free and the clash
  // comes at the second. Comparing path texts cannot find it, since the two names differ and just
  // the file behind them is the same.
  std::filesystem::create_hard_link(folder / "seq_0001.png", folder / "copy_0001.png");
  // One clash among a thousand outputs: with frames 0-999 and take_%d.png, frame 777 alone lands
  // on the input. A check of just the first or last frame would miss it.
  std::filesystem::create_hard_link(folder / "in.png", folder / "take_777.png");
  // Listed last, so that the baseline includes all the fixtures. A fixture added after this point
  // would look like a file plinket left behind.
  return folder.Files();
}

// Replaces each "@" in each string by the folder's path and keeps the number and order of the
// strings. Strings without "@", empty ones included, come back unchanged, and a literal "@" cannot
// be expressed in a row.
std::vector<std::string> Substitute(const std::vector<std::string>& arguments,
                                    const std::string& folder) {
  std::vector<std::string> result;
  // Taken by value, because the copy is edited in place while the table's row must stay as it is.
  for (std::string argument : arguments) {
    // The search resumes after the inserted path. If it resumed at the same place, a folder path
    // containing "@" would be expanded again and again without end. With the folder "/tmp/x",
    // "@/in.png" becomes "/tmp/x/in.png" and the next search starts at index 6.
    for (std::size_t at = argument.find('@'); at != std::string::npos;
         at = argument.find('@', at + folder.size())) {
      argument.replace(at, 1, folder);
    }
    result.push_back(argument);
  }
  return result;
}

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// BadInput. Without it, a failing case would print the struct as raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.what;
}

// Holds no state: each case makes its own folder and fixtures in the test body, so the cases do
// not depend on the order they run in.
class RenderBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RenderBadInput, OneLineOnStderrTheExitCodeAndNothingWritten) {
  const BadInput& c = GetParam();
  ScratchFolder folder;
  const std::vector<std::string> fixtures = SetUpFixtures(folder);
  ProcessOptions options;
  // Turns an entry such as "OCIO=@/lut.ocio" into one with the full path. Rows that give no
  // environment yield an empty list.
  options.environment = Substitute(c.environment, folder.path());
  const ProcessResult run = RunPlinket(Substitute(c.arguments, folder.path()), options);
  // The checks that do not guard a later one are EXPECT, so one run shows the exit code, the
  // message and the leftover files together.
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  // The single message is wrapped in a list to reuse Substitute, which returns one string for each
  // it is given, so front() is there to take.
  const std::string message = Substitute({c.message}, folder.path()).front();
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  // Searching backwards from position 0 can match at the very start alone, which makes this a test
  // for a prefix.
  EXPECT_EQ(run.err.rfind("plinket: ", 0), 0u) << run.err;
  // Must stop the test here. For an empty text the next check would pass by accident: find returns
  // npos, and size() - 1 wraps round to the same value.
  ASSERT_FALSE(run.err.empty());
  // The first newline must also be the last character. "plinket: x\n" has 11 characters and its
  // newline at index 10, so it passes; a second line or a missing final newline fails.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line:\n" << run.err;
  EXPECT_EQ(run.out, "");
  // Holds for faults met partway as well: where frame 2 of a sequence is missing, frames 0 and 1
  // could have been rendered, yet the listing must still equal the fixtures.
  EXPECT_EQ(folder.Files(), fixtures);
}

// clang-format off
const BadInput kBadInputs[] = {
    // Faults of the command line itself: exit code 2.
    {"UnknownOption", {"render", "--fsp", "30"}, 2, "unknown option \"--fsp\" (did you mean \"--fps\"?)"},
    {"UnknownCommand", {"rendr"}, 2, "unknown command \"rendr\" (did you mean \"render\"?)"},
    {"StrayArgument", {"render", "@/in.png", "extra.png"}, 2, "unexpected argument \"extra.png\""},
    {"MissingValue", {"render", "--fps"}, 2, "--fps needs a value"},
    {"EmptyOutput", {"render", "@/in.png", "-o", ""}, 2, "--output needs a value, not an empty one"},
    {"EmptyThreads", {"render", "@/in.png", "--threads", "", "-o", "@/out/f_%04d.png"}, 2, "--threads needs a value, not an empty one"},
    // An empty value after '=' is that value, never the next word ("--output=$OUT", OUT unset).
    {"EmptyJoinedOutputBeforeTheInput", {"render", "--frame", "0", "--output=", "@/in.png"}, 2, "--output needs a value, not an empty one"},
    {"EmptyJoinedFrameBeforeAnOption", {"render", "@/in.png", "--frame=", "-q", "-o", "@/out/f_%04d.png"}, 2, "--frame needs a value, not an empty one"},
    // A value's control characters are written as escapes: the message stays one line.
    {"NewlineInAValue", {"render", "@/in.png", "--fps", "3\n0"}, 2, "--fps \"3\\n0\" is not a rate"},
    {"NewlineInAFileName", {"render", "@/in.png", "--lights", "@/no\nne.json", "-o", "@/out/f_%04d.png"}, 1, "cannot read scene file \"@/no\\nne.json\""},
    // Checked as the number typed, before any cast to an integer.
    {"CompressionQualityPastAnyInteger", {"render", "@/in.png", "--frame", "0", "--compression", "zip:99999999999999999999", "-o", "@/out/f_%04d.png"}, 2, "--compression \"zip:99999999999999999999\": the quality must lie in 0 to 9"},
    {"OptionTakenAsAValue", {"render", "@/in.png", "--lights", "--quiet", "-o", "@/out/f_%04d.png"}, 2, "--lights needs a value, not the option \"--quiet\""},
    {"OptionTakenAsASetting", {"render", "@/in.png", "--set", "--frames", "0-3", "-o", "@/out/f_%04d.png"}, 2, "--set needs a value, not the option \"--frames\""},
    {"OptionOfBench", {"render", "--repeat", "3"}, 2, "--repeat is not an option of plinket render; plinket bench takes it"},
    {"OptionOfRender", {"bench", "-o", "@/f.png"}, 2, "-o is not an option of plinket bench; plinket render and plinket farm slurm take it"},
    {"UnknownParameter", {"render", "@/in.png", "--set", "Drip Rat=2", "-o", "@/out/f_%04d.png"}, 2, "unknown parameter \"Drip Rat\" (did you mean \"Drip Rate\"?)"},
    {"ValueOutOfRange", {"render", "@/in.png", "--set", "Drip Rate=200", "-o", "@/out/f_%04d.png"}, 2, "\"Drip Rate\" must lie in 0 to 100, not 200"},
    {"RoughnessBelowItsRange", {"render", "@/in.png", "--set", "Roughness=0.0001", "-o", "@/out/f_%04d.png"}, 2, "\"Roughness\" must lie in 0.000991821 to 0.5"},
    {"NotAChoice", {"render", "@/in.png", "--set", "Light Type=Spot", "-o", "@/out/f_%04d.png"}, 2, "is not a choice of \"Light Type\""},
    {"MalformedKeyframe", {"render", "@/in.png", "--key", "Drip Rate=0:1,2", "-o", "@/out/f_%04d.png"}, 2, "malformed keyframe \"2\""},
    {"KeyframeOnAFixedControl", {"render", "@/in.png", "--key", "Using=0:1,1:2", "-o", "@/out/f_%04d.png"}, 2, "\"Using\" cannot be animated"},
    {"MalformedColour", {"render", "@/in.png", "--set", "Light Color=255,200", "-o", "@/out/f_%04d.png"}, 2, "\"255,200\" is not a colour"},
    {"ReversedRange", {"render", "@/in.png", "--frames", "9-3", "-o", "@/out/f_%04d.png"}, 2, "is reversed"},
    {"EmptyRange", {"render", "@/in.png", "--duration", "0", "-o", "@/out/f_%04d.png"}, 2, "holds no frame"},
    {"BadPattern", {"render", "@/in.png", "-o", "@/out/f_%04x.png"}, 2, "'%' starts no frame field"},
    {"PatternWithoutField", {"render", "@/in.png", "--frames", "0-1", "-o", "@/out/f.png"}, 2, "has no frame-number field"},
    {"UnknownFormat", {"render", "@/in.png", "-o", "@/out/f_%04d.xyz"}, 2, "the extension must be"},
    {"BadDepth", {"render", "@/in.png", "--depth", "12"}, 2, "--depth \"12\" is not one of 8, 16, 32"},
    {"BadRate", {"render", "@/in.png", "--fps", "fast"}, 2, "--fps \"fast\" is not a rate"},
    {"RegionOutsideTheFrame", {"render", "@/in.png", "--region", "10,10,8,8", "-o", "@/out/f_%04d.png"}, 2, "reaches outside the frame of 16x12 pixels"},
    {"RegionOnTheClassicPath", {"render", "--region", "0,0,8,8", "--render", "classic"}, 2, "through the smart path"},
    {"BadPreview", {"render", "@/in.png", "--preview", "@/p.avi"}, 2, "a .gif or an .mp4 file"},
    {"BenchOfMoreFramesThanItCanTime", {"bench", "@/in.png", "--frames", "0-9999999", "--repeat", "1000"}, 2, "bench times at most 10000000 frames in all (frames x --repeat), not 10000000000"},
    {"BadPixelLimit", {"render", "@/in.png", "--max-pixels", "0", "-o", "@/out/f_%04d.png"}, 2, "--max-pixels must lie in 1 to 900000000, not 0"},
    {"UnknownLayerWindow", {"render", "@/in.png", "--layer-window", "full"}, 2, "--layer-window \"full\" is not one of display, data"},
    // Faults found while running: exit code 1.
    {"HeaderClaimsAHugeImage", {"render", "@/bomb.pgm", "-o", "@/out/f_%04d.png"}, 1, "input \"@/bomb.pgm\" is 100000x100000 pixels; a layer is at most 30000 pixels a side"},
    {"WiderThanSampleCoordinatesReach", {"render", "@/wide.pgm", "-o", "@/out/f_%04d.png"}, 1, "is 33000x2 pixels; a layer is at most 30000 pixels a side, the host's limit (16.16 sample positions reach 32767)"},
    {"MorePixelsThanTheLimit", {"render", "@/big.pgm", "-o", "@/out/f_%04d.png"}, 1, "is 8000x8000 pixels, more than the limit of 50000000 pixels; --max-pixels N raises it"},
    {"MorePixelsThanALoweredLimit", {"bench", "@/in.png", "--max-pixels", "100"}, 1, "is 16x12 pixels, more than the limit of 100 pixels"},
    {"DisplayWindowPastTheHostsLimit", {"render", "@/wide_display.exr", "-o", "@/out/f_%04d.exr"}, 1, "input \"@/wide_display.exr\" has a display window of 40000x12 pixels; a layer is at most 30000 pixels a side"},
    {"WindowsOfADamagedHeader", {"render", "@/far.exr", "-o", "@/out/f_%04d.exr"}, 1, "has its windows at 268435456,0 and 268435456,0 (16x12), beyond 16777216 pixels: a damaged header"},
    {"PixelAspectTheHostDoesNotTake", {"render", "@/par20.exr", "-o", "@/out/f_%04d.exr"}, 1, "states a pixel aspect ratio of 20, beyond the 1/10 to 10 the host takes; --par gives the ratio to render at"},
    {"MissingInput", {"render", "@/none.png", "-o", "@/out/f_%04d.png"}, 1, "input \"@/none.png\" does not exist"},
    {"UnreadableInput", {"render", "@/junk.png", "-o", "@/out/f_%04d.png"}, 1, "cannot read input \"@/junk.png\""},
    {"SequenceMissingAFrame", {"render", "@/seq_%04d.png", "--frames", "0-2", "-o", "@/out/f_%04d.png"}, 1, "has no frame 2 (\"@/seq_0002.png\")"},
    {"OutputFolderBlocked", {"render", "@/in.png", "--frame", "0", "-o", "@/blocker/f_%04d.png"}, 1, "output folder \"@/blocker\" cannot be made"},
    {"OutputOverwritesInput", {"render", "@/seq_%04d.png", "--frames", "0-1", "-o", "@/seq_####.png"}, 1, "would overwrite the input \"@/seq_0000.png\""},
    {"OutputIsAHardLinkOfTheInput", {"render", "@/in.png", "--frame", "0", "-o", "@/alias.png"}, 1, "--output \"@/alias.png\" would overwrite the input \"@/in.png\""},
    {"OutputFrameIsAHardLinkOfAnInputFrame", {"render", "@/seq_%04d.png", "--frames", "0-1", "-o", "@/copy_%04d.png"}, 1, "--output \"@/copy_0001.png\" would overwrite the input \"@/seq_0001.png\""},
    {"OneOfManyOutputFramesIsTheInput", {"render", "@/in.png", "--frames", "0-999", "-o", "@/./take_%d.png"}, 1, "--output \"@/./take_777.png\" would overwrite the input \"@/in.png\""},
    {"SceneNotJson", {"render", "@/in.png", "--lights", "@/broken.json", "-o", "@/out/f_%04d.png"}, 1, "scene file \"@/broken.json\" is not valid JSON: "},
    {"SceneUnknownField", {"render", "@/in.png", "--lights", "@/colour.json", "-o", "@/out/f_%04d.png"}, 1, "unknown field \"colour\" in lights[0] (did you mean \"color\"?)"},
    {"SceneMissing", {"render", "@/in.png", "--lights", "@/none.json", "-o", "@/out/f_%04d.png"}, 1, "cannot read scene file"},
    {"SceneFilePastTheSizeLimit", {"render", "@/in.png", "--lights", "@/huge.json", "-o", "@/out/f_%04d.png"}, 1, "scene file \"@/huge.json\" is 65 MB; a scene file is at most 64 MB"},
    // Colour configurations: one that cannot be read stops a --strict-colour run, whatever is
    // wrong with it; a conversion the configuration cannot make stops every run.
    {"StrictColourConfigurationMissing", {"render", "--frame", "0", "--strict-colour", "-o", "@/out/f_%04d.png"}, 2, "$OCIO \"@/none.ocio\" cannot be read", {"OCIO=@/none.ocio"}},
    {"StrictColourConfigurationEmpty", {"render", "--frame", "0", "--strict-colour", "-o", "@/out/f_%04d.png"}, 2, "$OCIO \"@/empty.ocio\" cannot be read", {"OCIO=@/empty.ocio"}},
    {"StrictColourConfigurationMalformed", {"render", "--frame", "0", "--strict-colour", "-o", "@/out/f_%04d.png"}, 2, "$OCIO \"@/malformed.ocio\" cannot be read", {"OCIO=@/malformed.ocio"}},
    {"StrictColourConfigurationBinary", {"render", "--frame", "0", "--strict-colour", "-o", "@/out/f_%04d.png"}, 2, "$OCIO \"@/binary.ocio\" cannot be read", {"OCIO=@/binary.ocio"}},
    {"StrictColourConfigurationAFolder", {"render", "--frame", "0", "--strict-colour", "-o", "@/out/f_%04d.png"}, 2, "$OCIO \"@/folder.ocio\" cannot be read", {"OCIO=@/folder.ocio"}},
    {"ColourConversionWithoutItsLut", {"render", "--frame", "0", "--working-space", "lin", "-o", "@/out/f_%04d.png"}, 2, "cannot convert colours from \"sRGB\" to \"lin\" with \"@/lut.ocio\": The specified file reference 'gone.spi1d' could not be located", {"OCIO=@/lut.ocio"}},
    {"ColourConversionWithoutItsLutIntoAFloatFile", {"render", "--frame", "0", "-o", "@/out/f_%04d.exr"}, 2, "cannot convert colours from \"sRGB\" to \"lin\" with \"@/lut.ocio\": ", {"OCIO=@/lut.ocio"}},
    {"ModuleThatWillNotLoad", {"about", "--module", "@/not_a_module.so"}, 1, "not an ELF file"},
    {"ModuleMissing", {"params", "--module", "@/none.so"}, 1, "cannot use the effect module"},
    {"ModuleIsAFolder", {"about", "--module", "@"}, 1, "@: is a folder, not a module file"},
    {"ModuleIsADevice", {"params", "--module", "/dev/zero"}, 1, "/dev/zero: is not a regular file (a device, pipe or socket), not a module"},
    {"ModuleWithoutPropertyList", {"about", "--module", "/lib/x86_64-linux-gnu/libm.so.6"}, 1, "carries no property list"},
    {"FailCallOfAnUnknownService", {"render", "@/in.png", "--fail-call", "PF_NewWorlds,1,4"}, 2, "unknown service \"PF_NewWorlds\" (did you mean \"PF_NewWorld\"?); the services are AcquireSuite, ReleaseSuite, PF_NewWorld, "},
    {"FailCallInTheWrongCase", {"render", "@/in.png", "--fail-call", "pf_newworld,1,4"}, 2, "unknown service \"pf_newworld\" (did you mean \"PF_NewWorld\"?)"},
    {"FailCallOfFourParts", {"render", "@/in.png", "--fail-call", "PF_NewWorld,1,4,5"}, 2, "is not SERVICE,K,CODE (e.g. PF_NewWorld,1,4); the services are AcquireSuite, "},
    {"FailCallOfNoError", {"render", "@/in.png", "--fail-call", "PF_NewWorld,1,0"}, 2, "CODE 0 is no error"},
    {"FailCallNeverFired", {"bench", "@/in.png", "--frame", "0", "--fail-call", "AEGP_GetLightType,1,4"}, 1, "--fail-call AEGP_GetLightType,1 never fired: the run made 0 calls of AEGP_GetLightType"},
    {"EffectErrorOnAFrame", {"render", "@/in.png", "--frame", "0", "--fail-call", "PF_NewWorld,1,4", "-o", "@/out/f_%04d.png"}, 1, "frame 0: the effect failed with error 4 (PF_Err_OUT_OF_MEMORY)"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RenderBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& param_info) {
                           // Names each case after its row instead of its index, so a test filter
                           // keeps selecting the same case when rows are added or moved.
                           return std::string(param_info.param.what);
                         });

}  // namespace
}  // namespace plinket_testing
