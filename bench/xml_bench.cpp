// Parsing a 1 MB scene-like XML file, from disk and from a pak archive,
// beside expat parsing the same file from disk; both must find the same
// elements and attributes.
#include "bench/ExpatFile.h"
#include "bench/Harness.h"
#include "engine/pak/PakInterface.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/xml/XMLParser.h"
#include "tools/mkpak/PakWriter.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A scene file of objects with states, scripts, comments and entities, in
// the shape the scene files take.
std::string MakeScene(size_t targetBytes)
{
    std::string xml = "<level name=\"L01\" music=\"theme\" ambient=\"amb_L01\">\r\n";
    for (int i = 0; xml.size() < targetBytes; ++i) {
        std::string n = std::to_string(i);
        xml += "  <!-- object " + n + " -->\r\n";
        xml += "  <object name=\"obj" + n + "\" x=\"" + std::to_string(i * 7 % 1024) + "\" y=\"" +
               std::to_string(i * 13 % 768) + "\" img=\"data\\levels\\L01\\obj" + n + ".png\" layer=\"2\">\r\n";
        xml += "    <state name=\"idle\" anim=\"loop\" frames=\"8\" delay=\"0.1\">\r\n";
        xml += "      <on_down>if has_item key" + n + " then set_state obj" + n +
               " open; play_sound &quot;creak&quot; else show_text HINT_" + n + " end</on_down>\r\n";
        xml += "      <hit x=\"0\" y=\"0\" w=\"64\" h=\"48\" />\r\n";
        xml += "    </state>\r\n";
        xml += "    <state name=\"open\" img=\"data\\levels\\L01\\obj" + n + "_open.png\" />\r\n";
        xml += "  </object>\r\n";
    }
    xml += "</level>\r\n";
    return xml;
}

struct Files {
    std::string folder;
    std::string diskPath;
    std::string pakName = "benchxml\\levels\\L01.xml";
    size_t size = 0;

    Files()
    {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base && *base ? base : "/tmp") + "/jorl-xml-bench-XXXXXX";
        if (!mkdtemp(folder.data()))
            std::abort();
        std::string xml = MakeScene(1 << 20);
        size = xml.size();
        diskPath = folder + "/L01.xml";
        std::string archive, error;
        if (!Jorl::Platform::WriteFileAtomically(diskPath, xml) || !Jorl::BuildPak({{pakName, xml, 0}}, &archive, &error) ||
            !Jorl::Platform::WriteFileAtomically(folder + "/main.pak", archive) ||
            !gPakInterface->AddPakFile(folder + "/main.pak"))
            std::abort();
    }
    ~Files()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const Files& TheFiles()
{
    static Files files;
    return files;
}

void Parse(benchmark::State& state, const std::string& path)
{
    size_t tokens = 0;
    for (auto _ : state) {
        Jorl::XMLParser parser;
        if (!parser.Open(path))
            std::abort();
        Jorl::XMLToken token;
        while (parser.NextToken(&token))
            ++tokens;
        if (parser.HasFailed())
            std::abort();
        benchmark::DoNotOptimize(token);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheFiles().size));
    state.counters["tokens"] = double(tokens) / double(state.iterations());
}

void BM_ParseSceneFromDisk(benchmark::State& state) { Parse(state, TheFiles().diskPath); }
void BM_ParseSceneFromPak(benchmark::State& state) { Parse(state, TheFiles().pakName); }

// Expat on the same file, read from disk in blocks of the same size as
// ours; its handlers count what they are handed, as a reader's would look
// at every element, attribute and piece of text.
struct ExpatCounts {
    size_t tokens = 0;
    size_t attributes = 0;
    size_t textBytes = 0;
};

// Expat's counts of the file read from disk in 64 KB blocks.
ExpatCounts ParseWithExpat(const std::string& path)
{
    ExpatCounts counts;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** attributes) {
            auto* c = static_cast<ExpatCounts*>(data);
            ++c->tokens;
            for (; *attributes; attributes += 2)
                ++c->attributes;
        },
        [](void* data, const XML_Char*) { ++static_cast<ExpatCounts*>(data)->tokens; });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char*, int length) {
        static_cast<ExpatCounts*>(data)->textBytes += size_t(length);
    });
    Bench::ParseFileWithExpat(parser, path);
    XML_ParserFree(parser);
    return counts;
}

// Ours' counts of the same: start and end tags, attributes.
ExpatCounts ParseWithOurs(const std::string& path)
{
    ExpatCounts counts;
    Jorl::XMLParser parser;
    if (!parser.Open(path))
        std::abort();
    Jorl::XMLToken token;
    while (parser.NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_START || token.mType == Jorl::XMLToken::TYPE_END)
            ++counts.tokens;
        if (token.mType == Jorl::XMLToken::TYPE_START)
            counts.attributes += token.mAttributes.size();
    }
    if (parser.HasFailed())
        std::abort();
    return counts;
}

} // namespace

JORL_FIGURE({"ParseScene", "XML parse of a 1 MB scene (from disk)", "expat", 1.0, [](bool) {
    auto counts = std::make_shared<std::pair<ExpatCounts, ExpatCounts>>();
    const std::string path = TheFiles().diskPath;
    Bench::Work w;
    w.ours = [counts, path] { counts->first = ParseWithOurs(path); };
    w.anchor = [counts, path] { counts->second = ParseWithExpat(path); };
    w.check = [counts]() -> std::string {
        // Ours hands an empty element over as a start and an end tag, as expat does.
        if (counts->first.tokens != counts->second.tokens || counts->first.attributes != counts->second.attributes)
            return "ours finds " + std::to_string(counts->first.tokens) + " tags and " +
                   std::to_string(counts->first.attributes) + " attributes, expat " +
                   std::to_string(counts->second.tokens) + " and " + std::to_string(counts->second.attributes);
        return {};
    };
    w.units = double(TheFiles().size);
    w.unit = "MB/s";
    w.keep = counts;
    return w;
}});

namespace {
} // namespace

BENCHMARK(BM_ParseSceneFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSceneFromPak)->Unit(benchmark::kMillisecond);
