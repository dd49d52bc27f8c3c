// 3D Studio models made into binary glTF files: each file read back by assimp and compared with
// the model as assimp reads it from 3D Studio, and checked by the Khronos validator; and models
// that lie about what they hold, refused with the reason a user reads.

#include "archive/GltfWriter.h"
#include "archive/Model.h"
#include "archive/Model3ds.h"
#include "archive/Model3dsChunks.h"
#include "tests/support/Model3dsFixture.h"
#include "tests/support/TestFiles.h"
#include "tools/samples/SampleFiles.h"

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <tuple>

namespace quorvin {
namespace {

using namespace test;

std::span<const std::byte> BytesOf(const std::string& Text) {
    return std::as_bytes(std::span(Text));
}

std::string TextOf(const std::vector<std::byte>& Bytes) {
    return {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()};
}

// The JSON chunk of a binary glTF file.
std::string JsonOf(const std::string& Glb) {
    std::uint32_t Length = 0;
    std::memcpy(&Length, Glb.data() + 12, 4);
    return Glb.substr(20, Length);
}

// A box of 8 vertices and 12 faces, Size on each side, around Centre; with texture coordinates
// that run over the lower half of the image (v 0..0.5) where asked.
T3dsObject Box(std::string Name, std::array<float, 3> Centre, float Size, bool TexCoords) {
    T3dsObject Object;
    Object.FName = std::move(Name);
    for (int i = 0; i < 8; ++i) {
        const float Dx = (i & 1) != 0 ? 0.5f : -0.5f, Dy = (i & 2) != 0 ? 0.5f : -0.5f;
        const float Dz = (i & 4) != 0 ? 0.5f : -0.5f;
        Object.FVertices.push_back(
            {Centre[0] + Dx * Size, Centre[1] + Dy * Size, Centre[2] + Dz * Size});
        if (TexCoords) {
            Object.FTexCoords.push_back({(i & 1) != 0 ? 1.0f : 0.0f, (i & 2) != 0 ? 0.5f : 0.0f});
        }
    }
    Object.FFaces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return Object;
}

T3dsMaterial Coloured(std::string Name, std::array<std::uint8_t, 3> Diffuse) {
    T3dsMaterial Material;
    Material.FName = std::move(Name);
    Material.FDiffuse = Diffuse;
    return Material;
}

std::vector<std::uint16_t> FacesFrom(std::uint16_t First, std::uint16_t Count) {
    std::vector<std::uint16_t> Faces;
    for (std::uint16_t i = 0; i < Count; ++i) {
        Faces.push_back(static_cast<std::uint16_t>(First + i));
    }
    return Faces;
}

// The 3D Studio payloads of the sample model archive (tools/samples), behind their game headers.
std::vector<std::string> SampleModels() {
    const std::string Archive = ModelArchive();
    std::int32_t Count = 0;
    std::memcpy(&Count, Archive.data() + 4, 4);
    std::vector<std::string> Models;
    for (std::int32_t i = 0; i < Count; ++i) {
        std::int32_t Fields[3];
        std::memcpy(Fields, Archive.data() + 256 + 12 * i, sizeof Fields);
        if (Fields[1] != 0) {
            Models.push_back(Archive.substr(static_cast<std::size_t>(Fields[1]) + kGameHeaderSize,
                                            static_cast<std::size_t>(Fields[2]) - kGameHeaderSize));
        }
    }
    return Models;
}

// What assimp shows of a scene, in terms both of its readers give alike.
struct TSceneSummary {
    unsigned FMeshes = 0;
    unsigned FFaces = 0;
    // The distinct vertex positions of each mesh, added up: assimp's 3D Studio reader gives every
    // face vertices of its own.
    std::size_t FPositions = 0;
    // Of all vertices, placed in the scene by their nodes' transforms.
    std::array<float, 3> FMin = {}, FMax = {};
    // Each mesh's material ("" for a reader's default one) and faces.
    std::vector<std::pair<std::string, unsigned>> FMaterialFaces;
    std::vector<std::string> FMaterialNames;
    // The meshes with texture coordinates, and the range of u and v over them.
    unsigned FTexturedMeshes = 0;
    std::array<float, 4> FTexRange = {1e9f, 1e9f, -1e9f, -1e9f};
    // Each node with meshes and the nearest node with meshes above it ("" for none).
    std::vector<std::pair<std::string, std::string>> FParents;
};

bool IsDefaultMaterial(const std::string& Name) {
    return Name.empty() || Name == "%%%DEFAULT" || Name == AI_DEFAULT_MATERIAL_NAME;
}

// Names as the glTF file holds them: assimp's 3D Studio reader gives the file's bytes.
std::string NameOf(const aiString& Name, bool From3ds) {
    const std::string Text(Name.C_Str());
    return From3ds ? TextToUtf8(BytesOf(Text)) : Text;
}

void Summarise(const aiScene& Scene, const aiNode& Node, const aiMatrix4x4& Above,
               const std::string& MeshAbove, bool From3ds, TSceneSummary& Summary) {
    const aiMatrix4x4 World = Above * Node.mTransformation;
    const std::string Name = NameOf(Node.mName, From3ds);
    if (Node.mNumMeshes > 0) {
        Summary.FParents.emplace_back(Name, MeshAbove);
    }
    for (unsigned i = 0; i < Node.mNumMeshes; ++i) {
        const aiMesh& Mesh = *Scene.mMeshes[Node.mMeshes[i]];
        for (unsigned v = 0; v < Mesh.mNumVertices; ++v) {
            const aiVector3D Placed = World * Mesh.mVertices[v];
            for (unsigned Axis = 0; Axis < 3; ++Axis) {
                Summary.FMin[Axis] = std::min(Summary.FMin[Axis], Placed[Axis]);
                Summary.FMax[Axis] = std::max(Summary.FMax[Axis], Placed[Axis]);
            }
        }
    }
    for (unsigned i = 0; i < Node.mNumChildren; ++i) {
        Summarise(Scene, *Node.mChildren[i], World, Node.mNumMeshes > 0 ? Name : MeshAbove, From3ds,
                  Summary);
    }
}

// The summary of the scene assimp reads from Bytes with the hint "3ds" or "glb"; none where it
// reads none.
std::optional<TSceneSummary> Summarise(const std::string& Bytes, const char* Hint) {
    Assimp::Importer Importer;
    const aiScene* Scene = Importer.ReadFileFromMemory(Bytes.data(), Bytes.size(), 0, Hint);
    if (Scene == nullptr || Scene->mRootNode == nullptr) {
        return std::nullopt;
    }
    const bool From3ds = std::string_view(Hint) == "3ds";
    TSceneSummary Summary;
    Summary.FMin.fill(1e9f);
    Summary.FMax.fill(-1e9f);
    Summary.FMeshes = Scene->mNumMeshes;
    for (unsigned i = 0; i < Scene->mNumMaterials; ++i) {
        aiString Name;
        Scene->mMaterials[i]->Get(AI_MATKEY_NAME, Name);
        if (!IsDefaultMaterial(Name.C_Str())) {
            Summary.FMaterialNames.push_back(NameOf(Name, From3ds));
        }
    }
    for (unsigned i = 0; i < Scene->mNumMeshes; ++i) {
        const aiMesh& Mesh = *Scene->mMeshes[i];
        Summary.FFaces += Mesh.mNumFaces;
        std::set<std::tuple<float, float, float>> Positions;
        for (unsigned v = 0; v < Mesh.mNumVertices; ++v) {
            Positions.emplace(Mesh.mVertices[v].x, Mesh.mVertices[v].y, Mesh.mVertices[v].z);
            if (Mesh.HasTextureCoords(0)) {
                const aiVector3D& Uv = Mesh.mTextureCoords[0][v];
                Summary.FTexRange = {
                    std::min(Summary.FTexRange[0], Uv.x), std::min(Summary.FTexRange[1], Uv.y),
                    std::max(Summary.FTexRange[2], Uv.x), std::max(Summary.FTexRange[3], Uv.y)};
            }
        }
        Summary.FPositions += Positions.size();
        Summary.FTexturedMeshes += Mesh.HasTextureCoords(0) ? 1 : 0;
        aiString Name;
        Scene->mMaterials[Mesh.mMaterialIndex]->Get(AI_MATKEY_NAME, Name);
        Summary.FMaterialFaces.emplace_back(
            IsDefaultMaterial(Name.C_Str()) ? "" : NameOf(Name, From3ds), Mesh.mNumFaces);
    }
    Summarise(*Scene, *Scene->mRootNode, aiMatrix4x4(), "", From3ds, Summary);
    std::sort(Summary.FMaterialNames.begin(), Summary.FMaterialNames.end());
    std::sort(Summary.FMaterialFaces.begin(), Summary.FMaterialFaces.end());
    std::sort(Summary.FParents.begin(), Summary.FParents.end());
    return Summary;
}

void ExpectNear(const std::array<float, 3>& Got, const std::array<float, 3>& Expected,
                const std::string& What) {
    for (std::size_t Axis = 0; Axis < 3; ++Axis) {
        EXPECT_NEAR(Got[Axis], Expected[Axis], 1e-4) << What << ", axis " << Axis;
    }
}

// The report of the Khronos validator on the file, through node (tests/gltf); "" where it finds
// no error and no warning. The test fails where node or the validator is missing, unless
// QUORVIN_NO_GLTF_VALIDATOR is set (for a machine set up without them; never in CI).
class TGltfValidator {
public:
    static bool Skipped() { return std::getenv("QUORVIN_NO_GLTF_VALIDATOR") != nullptr; }

    // Why the validator cannot run; "" where it can.
    static std::string Missing() {
        if (std::string_view(QUORVIN_NODE).empty()) {
            return "node was not found when the build was set up: scripts/bootstrap.sh test";
        }
        const auto Modules = std::filesystem::path(QUORVIN_GLTF_VALIDATOR).parent_path() /
                             "node_modules" / "gltf-validator";
        if (!std::filesystem::exists(Modules)) {
            return "the validator is not installed: npm ci in tests/gltf, or scripts/bootstrap.sh "
                   "test";
        }
        return "";
    }

    std::string Validate(const std::string& Glb) {
        const std::string File = FFolder / "model.glb", Report = FFolder / "report.txt";
        std::ofstream(File, std::ios::binary) << Glb;
        const std::string Command = "\"" + std::string(QUORVIN_NODE) + "\" \"" +
                                    QUORVIN_GLTF_VALIDATOR + "\" --no-warnings \"" + File +
                                    "\" > \"" + Report + "\" 2>&1";
        const int Status = std::system(Command.c_str());
        if (Status == 0) {
            return "";
        }
        std::ostringstream Text;
        Text << std::ifstream(Report).rdbuf();
        return "status " + std::to_string(Status) + ": " + Text.str();
    }

private:
    TTempDir FFolder;
};

struct TModelCase {
    const char* FName;
    std::string F3ds;
    // Whether the file has a keyframer: without one, assimp's 3D Studio reader names its nodes
    // after none of the objects.
    bool FHierarchy = false;
    // Texts the glTF file's JSON must hold.
    std::vector<std::string> FJsonHolds;
};

std::vector<TModelCase> ModelCases() {
    std::vector<TModelCase> Cases;

    T3dsScene One;
    One.FMaterials = {Coloured("Red", {200, 20, 20})};
    One.FObjects = {Box("Crate", {0, 0, 0.5f}, 1, true)};
    One.FObjects[0].FGroups = {{"Red", FacesFrom(0, 12)}};
    One.FMasterScale = 1;
    Cases.push_back({"one object, one material",
                     Make3dsScene(One),
                     false,
                     {R"("metallicFactor":0,"roughnessFactor":1)", R"("masterScale":1)"}});

    T3dsScene Several;
    Several.FObjects = {Box("Body", {0, 0, 1}, 2, false), Box("Arm", {2, 0, 1.5f}, 0.5f, false),
                        Box("Hand", {3, 0, 1.5f}, 0.25f, false),
                        Box("Wheel", {-1, -1, 0.25f}, 0.5f, false)};
    Several.FNodes = {{"Body", 0, 0xFFFF}, {"Arm", 1, 0}, {"Hand", 2, 1}, {"Wheel", 3, 0xFFFF}};
    Cases.push_back({"several objects under one another", Make3dsScene(Several), true, {}});

    T3dsScene TwoMaterials;
    TwoMaterials.FMaterials = {Coloured("Red", {200, 20, 20}), Coloured("Blue", {20, 20, 200})};
    TwoMaterials.FObjects = {Box("Crate", {1, 2, 3}, 1, true)};
    TwoMaterials.FObjects[0].FGroups = {{"Red", FacesFrom(0, 4)}, {"Blue", FacesFrom(4, 5)}};
    Cases.push_back({"faces of two materials and of none", Make3dsScene(TwoMaterials), false, {}});

    T3dsScene Plain;
    Plain.FObjects = {Box("Plain", {-3, 0, 0}, 3, false)};
    Cases.push_back({"no texture coordinates", Make3dsScene(Plain), false, {}});

    T3dsScene Turned;
    Turned.FObjects = {Box("Turned", {5, 0, 2}, 1, false)};
    Turned.FObjects[0].FLocalFrame = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 2};
    Cases.push_back({"a local frame that is not the identity",
                     Make3dsScene(Turned),
                     false,
                     {R"("localTransform":[0,1,0,-1,0,0,0,0,1,5,0,2])"}});

    T3dsScene Glass;
    T3dsMaterial Glassy = Coloured("Glass", {51, 102, 255});
    Glassy.FAmbient = {10, 20, 30};
    Glassy.FSpecular = {255, 0, 0};
    Glassy.FTransparency = 40;
    Glassy.FTwoSided = true;
    Glassy.FTextureMap = "WINDOW.TGA";
    Glass.FMaterials = {Glassy};
    Glass.FObjects = {Box("Pane", {0, 0, 0}, 1, true)};
    Glass.FObjects[0].FGroups = {{"Glass", FacesFrom(0, 12)}};
    Cases.push_back(
        {"a texture map and transparency",
         Make3dsScene(Glass),
         false,
         {R"("baseColorFactor":[0.2,0.4,1,0.6])", R"("alphaMode":"BLEND")", R"("doubleSided":true)",
          R"("textureMap":"WINDOW.TGA")", R"("specular":[1,0,0])"}});

    // A quote, a backslash and a tab to escape; bytes of a code page that are no UTF-8.
    T3dsScene Names;
    Names.FMaterials = {Coloured("Ca\xF1on", {90, 60, 30})};
    Names.FObjects = {Box("Say \"hi\"\\\t", {0, 0, 0}, 1, false)};
    Names.FObjects[0].FGroups = {{"Ca\xF1on", FacesFrom(0, 12)}};
    Cases.push_back({"names to escape and to make UTF-8",
                     Make3dsScene(Names),
                     false,
                     {R"("name":"Say \"hi\"\\\u0009")", "\"name\":\"Ca\xC3\xB1on\""}});

    for (std::string& Sample : SampleModels()) {
        Cases.push_back({"a sample model", std::move(Sample), false, {}});
    }
    return Cases;
}

TEST(ModelConvert, GivesWhatAssimpReadsFromThe3ds) {
    for (const TModelCase& Case : ModelCases()) {
        SCOPED_TRACE(Case.FName);
        const std::string Glb = TextOf(WriteGlb(Read3ds(BytesOf(Case.F3ds))));
        const auto From3ds = Summarise(Case.F3ds, "3ds");
        const auto FromGlb = Summarise(Glb, "glb");
        ASSERT_TRUE(From3ds && FromGlb);
        ASSERT_GT(From3ds->FMeshes, 0u);
        EXPECT_EQ(FromGlb->FMeshes, From3ds->FMeshes);
        EXPECT_EQ(FromGlb->FFaces, From3ds->FFaces);
        EXPECT_EQ(FromGlb->FPositions, From3ds->FPositions);
        ExpectNear(FromGlb->FMin, From3ds->FMin, "least corner");
        ExpectNear(FromGlb->FMax, From3ds->FMax, "greatest corner");
        EXPECT_EQ(FromGlb->FMaterialNames, From3ds->FMaterialNames);
        EXPECT_EQ(FromGlb->FMaterialFaces, From3ds->FMaterialFaces);
        EXPECT_EQ(FromGlb->FTexturedMeshes, From3ds->FTexturedMeshes);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(FromGlb->FTexRange[i], From3ds->FTexRange[i], 1e-6) << i;
        }
        if (Case.FHierarchy) {
            EXPECT_EQ(FromGlb->FParents, From3ds->FParents);
        }
        const std::string Json = JsonOf(Glb);
        for (const std::string& Text : Case.FJsonHolds) {
            EXPECT_NE(Json.find(Text), std::string::npos) << Text << "\n" << Json;
        }
    }
}

// A model with more vertices than 16-bit indices can number (made in memory: a 3D Studio file
// holds at most 65535), or with the most they can: 65535 vertices, indices up to 65534. Each
// vertex is used once, the last face using the first two again.
TModel ModelOfVertices(std::uint32_t Count) {
    TModel Model;
    TModelMesh& Mesh = Model.FObjects.emplace_back().FMesh;
    for (std::uint32_t i = 0; i < Count; ++i) {
        Mesh.FVertices.push_back({static_cast<float>(i % 256), static_cast<float>(i / 256), 0});
    }
    for (std::uint32_t i = 0; i < Count; i += 3) {
        Mesh.FFaces.push_back({i, (i + 1) % Count, (i + 2) % Count});
    }
    Mesh.FFaceMaterials.assign(Mesh.FFaces.size(), kNoMaterial);
    return Model;
}

TEST(WriteGlb, NumbersVerticesIn32BitsWhere16DoNotDo) {
    const struct {
        std::uint32_t Vertices;
        const char* IndexType;
    } Cases[] = {{65535, R"("componentType":5123,"count":65535,"type":"SCALAR")"},
                 {65536, R"("componentType":5125,"count":65538,"type":"SCALAR")"}};
    for (const auto& Case : Cases) {
        const std::string Json = JsonOf(TextOf(WriteGlb(ModelOfVertices(Case.Vertices))));
        EXPECT_NE(Json.find(Case.IndexType), std::string::npos) << Case.Vertices;
        EXPECT_NE(Json.find(R"("min":[0,0,0],"max":[255,255,0])"), std::string::npos);
    }
}

// Four materials, of which the faces of the one object have the last, then the second.
std::string SomeMaterialsUnused() {
    T3dsScene Scene;
    Scene.FMaterials = {Coloured("Unused", {1, 2, 3}), Coloured("Red", {200, 20, 20}),
                        Coloured("Spare", {4, 5, 6}), Coloured("Blue", {20, 20, 200})};
    Scene.FObjects = {Box("Crate", {0, 0, 0}, 1, false)};
    Scene.FObjects[0].FGroups = {{"Blue", FacesFrom(0, 4)}, {"Red", FacesFrom(4, 4)}};
    return Make3dsScene(Scene);
}

// A material no face has is not written: the others keep their order, and each primitive names
// its material by its place among them.
TEST(WriteGlb, WritesOnlyTheMaterialsSomeFaceHas) {
    const std::string Json = JsonOf(TextOf(WriteGlb(Read3ds(BytesOf(SomeMaterialsUnused())))));
    EXPECT_EQ(Json.find("Unused"), std::string::npos) << Json;
    EXPECT_EQ(Json.find("Spare"), std::string::npos) << Json;
    for (const char* Text :
         {R"("materials":[{"name":"Red")", R"(,{"name":"Blue")",
          R"("primitives":[{"attributes":{"POSITION":0},"indices":1,"material":1},)"
          R"({"attributes":{"POSITION":2},"indices":3,"material":0},)"
          R"({"attributes":{"POSITION":4},"indices":5}])"}) {
        EXPECT_NE(Json.find(Text), std::string::npos) << Text << "\n" << Json;
    }
}

// Every model above, both of 16 and 32-bit indices, and one with materials no face has, with no
// error and no warning.
TEST(ModelConvert, PassesTheValidator) {
    if (TGltfValidator::Skipped()) {
        GTEST_SKIP() << "QUORVIN_NO_GLTF_VALIDATOR is set: the glTF validator is not run";
    }
    ASSERT_EQ(TGltfValidator::Missing(), "");
    std::vector<std::pair<std::string, std::string>> Files;
    for (const TModelCase& Case : ModelCases()) {
        Files.emplace_back(Case.FName, TextOf(WriteGlb(Read3ds(BytesOf(Case.F3ds)))));
    }
    for (const std::uint32_t Vertices : {65535u, 65536u}) {
        Files.emplace_back(std::to_string(Vertices) + " vertices",
                           TextOf(WriteGlb(ModelOfVertices(Vertices))));
    }
    Files.emplace_back("materials no face has",
                       TextOf(WriteGlb(Read3ds(BytesOf(SomeMaterialsUnused())))));
    TGltfValidator Validator;
    for (const auto& [Name, Glb] : Files) {
        EXPECT_EQ(Validator.Validate(Glb), "") << Name;
    }
}

// The container: its header, a JSON chunk padded with spaces and a binary one padded with zeros,
// each a multiple of 4 bytes long, the header's length that of the whole file.
TEST(WriteGlb, LaysOutTheHeaderAndBothChunks) {
    T3dsScene Scene;
    Scene.FObjects = {{"Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 1, 2}}, {}, {}}};
    const std::string Glb = TextOf(WriteGlb(Read3ds(BytesOf(Make3dsScene(Scene)))));
    const auto Le32At = [&](std::size_t At) {
        std::uint32_t Value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            Value |= static_cast<std::uint32_t>(static_cast<unsigned char>(Glb[At + i])) << 8 * i;
        }
        return Value;
    };
    ASSERT_GE(Glb.size(), 28u);
    EXPECT_EQ(Glb.substr(0, 4), "glTF");
    EXPECT_EQ(Le32At(4), 2u);
    EXPECT_EQ(Le32At(8), Glb.size());
    const std::uint32_t JsonLength = Le32At(12);
    EXPECT_EQ(Glb.substr(16, 4), "JSON");
    EXPECT_EQ(JsonLength % 4, 0u);
    const std::string Json = Glb.substr(20, JsonLength);
    const std::size_t End = Json.find_last_not_of(' ');
    EXPECT_EQ(Json[End], '}');
    const std::size_t Bin = 20 + JsonLength;
    // 3 vertices (36 bytes), then 3 16-bit indices (6 bytes) and 2 bytes of padding.
    EXPECT_EQ(Le32At(Bin), 44u);
    EXPECT_EQ(Glb.substr(Bin + 4, 4), std::string("BIN\0", 4));
    EXPECT_EQ(Glb.size(), Bin + 8 + 44);
    EXPECT_EQ(Glb.substr(Glb.size() - 2), std::string(2, '\0'));
    EXPECT_NE(Json.find(R"("buffers":[{"byteLength":44}])"), std::string::npos) << Json;
}

} // namespace
} // namespace quorvin
