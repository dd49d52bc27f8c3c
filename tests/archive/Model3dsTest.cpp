// 3D Studio models read into a model: what each chunk gives, the keyframer's hierarchy, names made
// UTF-8, and models that lie about what they hold, refused with the reason a user reads.

#include "archive/Model3ds.h"

#include "archive/GltfWriter.h"
#include "archive/Model.h"
#include "archive/Model3dsChunks.h"
#include "tests/support/Model3dsFixture.h"

#include <gtest/gtest.h>
#include <span>

namespace quorvin {
namespace {

using namespace test;

// The span only points into Text, so the string must outlive every use of the result. A temporary
// lasts just to the end of the full expression it is made in.
std::span<const std::byte> BytesOf(const std::string& Text) {
    return std::as_bytes(std::span(Text));
}

std::string Floats(std::initializer_list<float> Values) {
    std::string Out;
    for (const float Value : Values) {
        Append3dsFloat(Out, Value);
    }
    return Out;
}

// A file of one object, "Tri", whose mesh chunk holds Mesh, with Editor before the object.
std::string WithMesh(const std::string& Mesh, const std::string& Editor = "") {
    return Main3ds(Editor + Chunk3ds(0x4000, Text3ds("Tri") + Chunk3ds(0x4100, Mesh)));
}

// Builds a vertex chunk: a 16-bit count, then three floats a vertex. Vertex i lies at (i, i * i,
// 1), so vertex 2 is (2, 4, 1) and no two vertices coincide. The count always matches the list
// here; cases that need a wrong count build the chunk by hand.
std::string Vertices(int Count) {
    std::string Body = LE16Of3ds(static_cast<std::uint32_t>(Count));
    for (int i = 0; i < Count; ++i) {
        Body += Floats({static_cast<float>(i), static_cast<float>(i * i), 1});
    }
    return Chunk3ds(0x4110, Body);
}

// Builds a face chunk: a 16-bit count, then four 16-bit words a face. The fourth word, 7, is no
// vertex index and must not turn up as one in the faces read. Parts goes inside the chunk, after
// the list, which is where material groups and smoothing groups belong.
std::string Faces(std::initializer_list<std::array<std::uint16_t, 3>> List,
                  const std::string& Parts = "") {
    std::string Body = LE16Of3ds(static_cast<std::uint32_t>(List.size()));
    for (const auto& Face : List) {
        Body += LE16Of3ds(Face[0]) + LE16Of3ds(Face[1]) + LE16Of3ds(Face[2]) + LE16Of3ds(7);
    }
    return Chunk3ds(0x4120, Body + Parts);
}

// Builds a material group to be passed to Faces as Parts: the material's name, a 16-bit count,
// then the indices of the faces it covers. Nothing checks the indices here, so a case can name a
// face that does not exist.
std::string Group(const std::string& Material, std::initializer_list<std::uint16_t> List) {
    std::string Body = Text3ds(Material) + LE16Of3ds(static_cast<std::uint32_t>(List.size()));
    for (const std::uint16_t Face : List) {
        Body += LE16Of3ds(Face);
    }
    return Chunk3ds(0x4130, Body);
}

// Bytes stays alive until Read3ds returns, so a caller may pass a temporary string.
TModel Read(const std::string& Bytes) {
    return Read3ds(BytesOf(Bytes));
}

// Colour bytes are divided by 255, so 0x33 gives 51 / 255 = 0.2, and a whole-number transparency
// is a percentage, so 40 gives 0.4. A plain colour wins over a gamma one even when it comes
// second; the gamma one counts only when alone. Values outside 0 to 1 are clamped: 2 becomes 1, -1
// becomes 0 and 150 percent becomes 1. Strings holding a zero byte are given their length, since
// they would otherwise end at it.
TEST(Read3ds, ReadsMaterialColoursAndTransparency) {
    const struct {
        const char* Name;
        std::string Diffuse;      // the body of the diffuse chunk
        std::string Transparency; // the body of the transparency chunk
        TColour Colour;
        float Transparent;
    } Cases[] = {
        {"bytes",
         Chunk3ds(0x0011, "\x33\x66\xFF"),
         Chunk3ds(0x0030, LE16Of3ds(40)),
         {0.2f, 0.4f, 1},
         0.4f},
        {"floats",
         Chunk3ds(0x0010, Floats({0.25f, 0.5f, 0.75f})),
         Chunk3ds(0x0031, Floats({0.25f})),
         {0.25f, 0.5f, 0.75f},
         0.25f},
        {"gamma first, then plain",
         Chunk3ds(0x0012, "\xFF\xFF\xFF") + Chunk3ds(0x0011, std::string("\x33\x00\x00", 3)),
         "",
         {0.2f, 0, 0},
         0},
        {"gamma only", Chunk3ds(0x0013, Floats({0, 1, 0})), "", {0, 1, 0}, 0},
        {"out of range",
         Chunk3ds(0x0010, Floats({2, -1, 0.5f})),
         Chunk3ds(0x0030, LE16Of3ds(150)),
         {1, 0, 0.5f},
         1},
        {"an unknown chunk first",
         Chunk3ds(0x0099, "xyz") + Chunk3ds(0x0011, std::string("\x00\x33\x00", 3)),
         Chunk3ds(0x0099, "") + Chunk3ds(0x0030, LE16Of3ds(10)),
         {0, 0.2f, 0},
         0.1f},
        {"no colour", "", "", {0, 0, 0}, 0},
    };
    for (const auto& Case : Cases) {
        // The colour and transparency chunks are there even when a case leaves their bodies empty,
        // so "no colour" tests empty chunks that must give black and opaque.
        const std::string Material =
            Chunk3ds(0xAFFF, Chunk3ds(0xA000, Text3ds("M")) + Chunk3ds(0xA020, Case.Diffuse) +
                                 Chunk3ds(0xA050, Case.Transparency));
        // The triangle is there only because a file without a mesh is refused, whatever its
        // materials.
        const TModel Model = Read(WithMesh(Vertices(3) + Faces({{0, 1, 2}}), Material));
        ASSERT_EQ(Model.FMaterials.size(), 1u) << Case.Name;
        EXPECT_EQ(Model.FMaterials[0].FName, "M");
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(Model.FMaterials[0].FDiffuse[i], Case.Colour[i]) << Case.Name << i;
        }
        EXPECT_FLOAT_EQ(Model.FMaterials[0].FTransparency, Case.Transparent) << Case.Name;
        EXPECT_FALSE(Model.FMaterials[0].FTwoSided);
    }
}

// Groups name materials listed after the object; faces in no group, or in a group of a material
// the file lacks, have none. Unknown chunks anywhere are passed over.
TEST(Read3ds, GivesEachFaceTheMaterialOfItsGroup) {
    const std::string Unknown = Chunk3ds(0x7777, "ignored");
    std::string Smoothing;
    // One 32-bit set for each of the four faces. Each set has a bit of its own, so a swapped or
    // skipped face would show.
    for (const std::uint32_t Set : {1u, 2u, 4u, 8u}) {
        Append3dsLE32(Smoothing, Set);
    }
    const std::string Mesh =
        Unknown + Vertices(4) +
        Faces({{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}},
              Group("B", {1, 3}) + Unknown + Group("Missing", {2}) + Chunk3ds(0x4150, Smoothing));
    // The materials follow the object that names them, so a group's name can be matched to an
    // index only after the whole file is read. "B" comes second and gets index 1.
    const std::string Materials =
        Chunk3ds(0xAFFF, Chunk3ds(0xA000, Text3ds("A")) + Chunk3ds(0xA081, "")) +
        Chunk3ds(0xAFFF, Chunk3ds(0xA000, Text3ds("B")) +
                             Chunk3ds(0xA200, Unknown + Chunk3ds(0xA300, Text3ds("B.TGA"))));
    const std::string Object = Chunk3ds(0x4000, Text3ds("Quad") + Chunk3ds(0x4100, Mesh));
    const TModel Model = Read(Main3ds(Unknown + Object + Materials, Unknown));
    ASSERT_EQ(Model.FObjects.size(), 1u);
    EXPECT_EQ(Model.FObjects[0].FName, "Quad");
    // Faces 1 and 3 are in group "B" and get its index, 1. Face 2 is in a group whose material is
    // not in the file and face 0 is in no group, so both get kNoMaterial.
    EXPECT_EQ(Model.FObjects[0].FMesh.FFaceMaterials,
              (std::vector<std::uint32_t>{kNoMaterial, 1, kNoMaterial, 1}));
    EXPECT_EQ(Model.FObjects[0].FMesh.FSmoothingGroups, (std::vector<std::uint32_t>{1, 2, 4, 8}));
    EXPECT_EQ(Model.FObjects[0].FMesh.FFaces[3], (std::array<std::uint32_t, 3>{3, 0, 1}));
    // The mesh has no 0x4160 chunk, and the transform then falls back to the identity.
    EXPECT_EQ(Model.FObjects[0].FLocalTransform, kIdentityTransform);
    ASSERT_EQ(Model.FMaterials.size(), 2u);
    // The chunk 0xA081 has no body: that it is there at all makes the material two-sided.
    EXPECT_TRUE(Model.FMaterials[0].FTwoSided);
    EXPECT_EQ(Model.FMaterials[1].FTextureMap, "B.TGA");
    // Without a keyframer chunk the node list stays empty; no nodes are made up from the objects.
    EXPECT_TRUE(Model.FNodes.empty());
    EXPECT_FALSE(Model.FMasterScale);
}

// Parents are found by node id among the nodes before; a parent named by no node before, or by a
// later one, leaves a node at the top. A dummy node is named by its instance name.
TEST(Read3ds, ReadsTheKeyframersHierarchy) {
    // Builds one keyframer node. The id chunk goes before the header that holds the name and
    // parent, and is left out when Id is empty, so the reader must also cope with a node that has
    // no id.
    const auto Node = [](const std::string& Object, std::optional<std::uint16_t> Id,
                         std::uint16_t Parent, const std::string& Instance = "") {
        std::string Header = Text3ds(Object) + LE16Of3ds(0) + LE16Of3ds(0) + LE16Of3ds(Parent);
        std::string Body = Chunk3ds(0xB010, Header);
        if (Id) {
            Body = Chunk3ds(0xB030, LE16Of3ds(*Id)) + Body;
        }
        if (!Instance.empty()) {
            Body += Chunk3ds(0xB011, Text3ds(Instance));
        }
        return Chunk3ds(0xB002, Body);
    };
    // The ids differ from the nodes' positions on purpose. The last node names parent 3, which is
    // a position in the list but no node's id, so it must stay at the top. The fourth names 50,
    // the id of a node that comes later, and stays at the top as well. The chunk 0xB003 gives no
    // node.
    const std::string Keyframer =
        Chunk3ds(0xB000, Chunk3ds(0xB00A, "header") + Node("Tri", 10, 0xFFFF) +
                             Node("$$$DUMMY", 20, 10, "Handle") + Node("Tri", 30, 20) +
                             Node("Tri", 40, 50) + Node("Lamp", std::nullopt, 30) +
                             Node("Tri", 50, 3) + Chunk3ds(0xB003, "a camera's node"));
    // The editor holds a single object, so the nodes named "Tri" all share object 0, while "Lamp"
    // and the dummy match no object.
    const std::string Editor =
        Chunk3ds(0x4000, Text3ds("Tri") + Chunk3ds(0x4100, Vertices(3) + Faces({{0, 1, 2}})));
    std::string Version;
    Append3dsLE32(Version, 3);
    const TModel Model = Read(Chunk3ds(0x4D4D, Chunk3ds(0x3D3D, Editor) + Keyframer));
    // FObject and FParent are positions in the model's object and node lists, not ids from the
    // file. "Handle" names parent id 10, held by the first node, and so expects 0.
    struct TExpected {
        std::string FName;
        std::optional<std::size_t> FObject, FParent;
    };
    const std::vector<TExpected> Expected = {
        {"Tri", 0, std::nullopt}, {"Handle", std::nullopt, 0}, {"Tri", 0, 1},
        {"Tri", 0, std::nullopt}, {"Lamp", std::nullopt, 2},   {"Tri", 0, std::nullopt}};
    ASSERT_EQ(Model.FNodes.size(), Expected.size());
    for (std::size_t i = 0; i < Expected.size(); ++i) {
        EXPECT_EQ(Model.FNodes[i].FName, Expected[i].FName) << i;
        EXPECT_EQ(Model.FNodes[i].FObject, Expected[i].FObject) << i;
        EXPECT_EQ(Model.FNodes[i].FParent, Expected[i].FParent) << i;
    }
}

// One model that must be refused. FName labels the case in failure messages, and FReason is the
// exact text of the TModelError. The tests of Read3ds and of Check3ds share the list, which holds
// both to the same wording.
struct TRefusal {
    const char* FName;
    std::string FBytes;
    std::string FReason;
};

// Models that lie about what they hold, and the reason each is refused with.
std::vector<TRefusal> Refusals() {
    // This mesh reads without complaint, so in the cases that add to it the addition alone is the
    // reason for the refusal.
    const std::string Good = Vertices(3) + Faces({{0, 1, 2}});
    // A chunk starts with a 2-byte id and a 4-byte length that counts this 6-byte head. Three
    // vertices make 6 + 2 + 36 = 44, raised below to 84, while the mesh body holds only 44 and the
    // 16 of the face chunk, 60 in all.
    std::string PastParent = Vertices(3);
    PastParent[2] = static_cast<char>(PastParent[2] + 40); // its length runs past the mesh chunk
    std::string ShortHead = Chunk3ds(0x4110, "");
    // An empty chunk has length 6, its head alone; 5 would end the chunk inside its own head.
    ShortHead[2] = 5;
    std::string Nan = LE16Of3ds(1) + Floats({0, 0, 0});
    // Offset 2 skips the vertex count, so the four bytes replace the first coordinate with a quiet
    // NaN, stored low byte first.
    Nan.replace(2, 4, "\x00\x00\xC0\x7F", 4);
    // The order of the checks is part of what is expected. Face indices are held against the
    // vertices that stand once the mesh is read, so {0, 5, 1}, {3, 9, 2} is refused for vertex 5
    // with 4 vertices but for vertex 9 with 6. A wrong number of texture coordinates is reported
    // before a bad index. Among groups the first bad one in file order is named: "B" with face 4,
    // not "C" with face 9.
    return {
        {"empty", "", "it does not start with a 3D Studio main chunk"},
        {"another main chunk", Chunk3ds(0x3D3D, ""),
         "it does not start with a 3D Studio main chunk"},
        {"a main chunk past the file", Main3ds("").substr(0, 20), "a chunk lies about its length"},
        {"a chunk past its parent", WithMesh(PastParent + Faces({{0, 1, 2}})),
         "a chunk lies about its length"},
        {"a length below the head", WithMesh(ShortHead + Good), "a chunk lies about its length"},
        {"a few bytes after the last chunk", WithMesh(Good + "abc"),
         "a chunk lies about its length"},
        {"a face past the vertices", WithMesh(Vertices(3) + Faces({{0, 1, 2}, {1, 2, 3}})),
         "a face of object \"Tri\" uses vertex 3, past its 3 vertices"},
        {"faces before vertices, one past them", WithMesh(Faces({{0, 9, 2}}) + Vertices(3)),
         "a face of object \"Tri\" uses vertex 9, past its 3 vertices"},
        {"a vertex count past the chunk",
         WithMesh(Chunk3ds(0x4110, LE16Of3ds(2) + Floats({0, 0, 0})) + Faces({{0, 0, 0}})),
         "a chunk is too short for what it holds"},
        {"a face count past the chunk",
         WithMesh(Vertices(3) + Chunk3ds(0x4120, LE16Of3ds(2) + LE16Of3ds(0) + LE16Of3ds(1) +
                                                     LE16Of3ds(2) + LE16Of3ds(0))),
         "a chunk is too short for what it holds"},
        {"a group count past the chunk",
         WithMesh(Vertices(3) + Faces({{0, 1, 2}}, Chunk3ds(0x4130, Text3ds("M") + LE16Of3ds(5)))),
         "a chunk is too short for what it holds"},
        {"a group naming a face past the faces",
         WithMesh(Vertices(3) + Faces({{0, 1, 2}}, Group("M", {0, 1}))),
         "material \"M\" of object \"Tri\" names face 1, past its 1 faces"},
        {"smoothing groups for fewer faces",
         WithMesh(Vertices(3) + Faces({{0, 1, 2}, {0, 1, 2}}, Chunk3ds(0x4150, "1234"))),
         "a chunk is too short for what it holds"},
        {"texture coordinates for fewer vertices",
         WithMesh(Good + Chunk3ds(0x4140, LE16Of3ds(2) + Floats({0, 0, 1, 1}))),
         "object \"Tri\" has 2 texture coordinates for 3 vertices"},
        {"a name without its end", Main3ds(Chunk3ds(0x4000, "Tri")),
         "a chunk is too short for what it holds"},
        {"a local frame cut short", WithMesh(Good + Chunk3ds(0x4160, Floats({1, 0, 0}))),
         "a chunk is too short for what it holds"},
        {"a vertex that is not a number", WithMesh(Chunk3ds(0x4110, Nan) + Faces({{0, 0, 0}})),
         "it holds a number that is not finite"},
        {"no mesh", Main3ds(Chunk3ds(0xAFFF, Chunk3ds(0xA000, Text3ds("M")))), "it holds no mesh"},
        {"a mesh without faces", WithMesh(Vertices(3)), "it holds no mesh"},
        {"a light only",
         Main3ds(Chunk3ds(0x4000, Text3ds("Sun") + Chunk3ds(0x4600, Floats({0, 0, 9})))),
         "it holds no mesh"},
        // The first index past the vertices, in the faces' order, wherever the vertices come.
        {"faces past vertices that come later",
         WithMesh(Faces({{0, 5, 1}, {3, 9, 2}}) + Vertices(4)),
         "a face of object \"Tri\" uses vertex 5, past its 4 vertices"},
        {"a later index further past", WithMesh(Faces({{0, 5, 1}, {3, 9, 2}}) + Vertices(6)),
         "a face of object \"Tri\" uses vertex 9, past its 6 vertices"},
        {"a later vertex chunk with fewer",
         WithMesh(Vertices(4) + Faces({{0, 1, 3}}) + Vertices(3)),
         "a face of object \"Tri\" uses vertex 3, past its 3 vertices"},
        {"a later face chunk past the vertices",
         WithMesh(Vertices(3) + Faces({{0, 1, 2}}) + Faces({{2, 1, 0}, {0, 1, 7}})),
         "a face of object \"Tri\" uses vertex 7, past its 3 vertices"},
        {"the second of two groups past the faces",
         WithMesh(Vertices(3) + Faces({{0, 1, 2}, {0, 2, 1}},
                                      Group("A", {1, 0}) + Group("B", {0, 4}) + Group("C", {9}))),
         "material \"B\" of object \"Tri\" names face 4, past its 2 faces"},
        {"the texture coordinates before the faces' indices",
         WithMesh(Vertices(3) + Faces({{0, 1, 5}}) +
                  Chunk3ds(0x4140, LE16Of3ds(1) + Floats({0, 0}))),
         "object \"Tri\" has 1 texture coordinates for 3 vertices"},
    };
}

// A named object is one mesh: a later mesh chunk in it is passed over, whatever it holds.
TEST(Read3ds, TakesTheFirstMeshOfAnObject) {
    // The third mesh has one vertex and a face that uses vertex 9. It would be refused if it were
    // read, so a normal return shows that later meshes are not even checked. The light chunk in
    // front must not keep the first mesh from being found.
    const TModel Model = Read(
        Main3ds(Chunk3ds(0x4000, Text3ds("Tri") + Chunk3ds(0x4600, "a light") +
                                     Chunk3ds(0x4100, Vertices(3) + Faces({{0, 1, 2}})) +
                                     Chunk3ds(0x4100, Vertices(4) + Faces({{0, 1, 2}, {1, 2, 3}})) +
                                     Chunk3ds(0x4100, Vertices(1) + Faces({{0, 9, 0}})))));
    ASSERT_EQ(Model.FObjects.size(), 1u);
    EXPECT_EQ(Model.FObjects[0].FName, "Tri");
    // Three vertices and one face come from the first mesh alone; the second would give four and
    // two.
    EXPECT_EQ(Model.FObjects[0].FMesh.FVertices.size(), 3u);
    EXPECT_EQ(Model.FObjects[0].FMesh.FFaces.size(), 1u);
}

TEST(Read3ds, RefusesModelsThatLieAboutWhatTheyHold) {
    for (const TRefusal& Case : Refusals()) {
        try {
            Read(Case.FBytes);
            // ADD_FAILURE notes the case and lets the loop go on, where FAIL would leave the
            // remaining cases untried.
            ADD_FAILURE() << Case.FName << ": read";
        } catch (const TModelError& Error) {
            EXPECT_EQ(std::string(Error.what()), Case.FReason) << Case.FName;
        }
    }
}

// A model cut short anywhere, or with any one byte changed, gives a model that makes a glTF
// file or a TModelError; nothing else (the sanitized build checks that nothing is read out of
// bounds on the way).
// A model of every chunk the reader reads.
std::string CrateModel() {
    T3dsScene Scene;
    // One material, with colours, transparency, the two-sided mark and a texture, used by the
    // group below for faces 0 and 2. Face 1 is left without a material, so damage can hit both
    // kinds.
    Scene.FMaterials = {T3dsMaterial{"M", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 30, true, "M.TGA"}};
    Scene.FObjects = {{"Crate",
                       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}},
                       {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                       {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}},
                       {{"M", {0, 2}}},
                       {}}};
    // Three unit axes and a zero origin: the frame changes nothing, but its chunk is there to be
    // damaged.
    Scene.FObjects[0].FLocalFrame = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    Scene.FNodes = {{"Crate", 0, 0xFFFF}};
    return Make3dsScene(Scene);
}

// The model cut short at every length.
std::vector<std::string> CutModels(const std::string& Model) {
    std::vector<std::string> Cut;
    // Length stops one short of the whole, so the intact model is not in the list, and an entry's
    // index is also its length.
    for (std::size_t Length = 0; Length < Model.size(); ++Length) {
        Cut.push_back(Model.substr(0, Length));
    }
    return Cut;
}

// The model with each of its bytes changed to a few values, four models a byte.
std::vector<std::string> ChangedModels(const std::string& Model) {
    std::vector<std::string> Changed;
    for (std::size_t At = 0; At < Model.size(); ++At) {
        // Where a byte already has one of these values, that copy equals the undamaged model.
        // Tests must therefore allow a changed model to read.
        for (const char Byte : {'\x00', '\x01', '\x7F', '\xFF'}) {
            Changed.push_back(Model);
            Changed.back()[At] = Byte;
        }
    }
    return Changed;
}

TEST(Read3ds, ReadsOrRefusesEveryDamagedModel) {
    const std::string Model = CrateModel();
    // True for both permitted outcomes, a glTF file or a TModelError. An empty file gives false,
    // and an exception of another type is not caught here and fails the test.
    const auto Survives = [](const std::string& Bytes) {
        try {
            return !WriteGlb(Read(Bytes)).empty();
        } catch (const TModelError&) {
            return true;
        }
    };
    // The undamaged model must read and be written first; otherwise a reader that refused
    // everything would pass the loops below.
    ASSERT_FALSE(WriteGlb(Read(Model)).empty());
    const std::vector<std::string> Cut = CutModels(Model), Changed = ChangedModels(Model);
    for (std::size_t Length = 0; Length < Cut.size(); ++Length) {
        // A cut model has no permitted way to read: the main chunk's length still counts the bytes
        // taken off, and the shortest cuts lack a whole head.
        EXPECT_THROW(Read(Cut[Length]), TModelError) << Length;
    }
    for (std::size_t i = 0; i < Changed.size(); ++i) {
        // There are four models a byte, so i / 4 is the offset of the changed byte.
        EXPECT_TRUE(Survives(Changed[i])) << i / 4;
    }
}

// "read" where Reader reads the bytes; the text of its TModelError otherwise.
template <typename TReader> std::string OutcomeOf(TReader Reader, const std::string& Bytes) {
    try {
        // What Reader returns is dropped; only whether it throws matters. An exception other than
        // TModelError passes through and fails the test that called.
        Reader(BytesOf(Bytes));
        return "read";
    } catch (const TModelError& Error) {
        return Error.what();
    }
}

// The refusals above, every damaged model, and models that read: Check3ds refuses each with the
// reason Read3ds gives, and passes each that Read3ds reads.
TEST(Check3ds, RefusesExactlyWhatRead3dsRefuses) {
    const auto Check = [](std::span<const std::byte> Bytes) { Check3ds(Bytes); };
    const auto ReadWhole = [](std::span<const std::byte> Bytes) { Read3ds(Bytes); };
    // The last of these puts the faces before the vertices and adds a group, three texture
    // coordinates for its three vertices and the material the group names, so Check3ds must pass a
    // file whose parts come in an unusual order.
    const std::vector<std::string> Reading = {
        CrateModel(), WithMesh(Vertices(3) + Faces({{0, 1, 2}})),
        WithMesh(Faces({{0, 1, 2}}, Group("M", {0})) + Vertices(3) +
                     Chunk3ds(0x4140, LE16Of3ds(3) + Floats({0, 0, 1, 0, 0, 1})),
                 Chunk3ds(0xAFFF, Chunk3ds(0xA000, Text3ds("M"))))};
    for (const std::string& Model : Reading) {
        EXPECT_EQ(OutcomeOf(Check, Model), "read");
        EXPECT_EQ(OutcomeOf(ReadWhole, Model), "read");
    }
    for (const TRefusal& Case : Refusals()) {
        EXPECT_EQ(OutcomeOf(Check, Case.FBytes), Case.FReason) << Case.FName;
    }
    // This counter hides the Read helper for the rest of the test, so models are read through
    // ReadWhole instead.
    std::size_t Read = 0, Refused = 0;
    std::vector<std::string> Damaged = CutModels(CrateModel());
    for (std::string& Changed : ChangedModels(CrateModel())) {
        Damaged.push_back(std::move(Changed));
    }
    for (const std::string& Model : Damaged) {
        const std::string Outcome = OutcomeOf(ReadWhole, Model);
        // The outcomes are compared as text, so refusing the same model for a different reason
        // counts as a disagreement.
        EXPECT_EQ(OutcomeOf(Check, Model), Outcome);
        ++(Outcome == "read" ? Read : Refused);
    }
    // Both kinds are there to agree on.
    EXPECT_GT(Read, 100u);
    // The cut models alone supply plenty of refusals; the models that read must come from the
    // changed bytes. Without both counts the loop could pass on one kind only.
    EXPECT_GT(Refused, 100u);
}

// The choice is made once for the whole text: valid UTF-8 is kept, and otherwise each byte is
// taken as one Latin-1 character. A byte from 0x80 up then becomes two, so 0xCA gives C3 8A. In
// "utf-8 and a stray byte" the last byte spoils the text, and the valid pair C3 A9 before it is
// converted as well, to C3 83 C2 A9. Overlong forms, surrogates and values past U+10FFFF count as
// invalid.
TEST(TextToUtf8, KeepsUtf8AndReadsOtherTextAsLatin1) {
    const struct {
        const char* Name;
        std::string Text;
        std::string Utf8;
    } Cases[] = {
        {"ascii", "Crate 01", "Crate 01"},
        {"utf-8", "\xD0\x9A\xD1\x83\xD0\xB1", "\xD0\x9A\xD1\x83\xD0\xB1"},
        {"a code page's bytes", "\xCA\xF3\xE1", "\xC3\x8A\xC3\xB3\xC3\xA1"},
        {"a cut sequence", "ab\xD0", "ab\xC3\x90"},
        {"an overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"utf-8 and a stray byte", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
        {"four bytes", "\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(TextToUtf8(BytesOf(Case.Text)), Case.Utf8) << Case.Name;
    }
}

} // namespace
} // namespace quorvin
