#include "archive/GltfNodes.h"

#include <cmath>

namespace quorvin {

namespace {

struct TNode {
    std::string FName;
    std::optional<std::size_t> FMesh;
    const TLocalTransform* FFrame = nullptr;
    std::vector<std::size_t> FChildren;
};

// The node of an object, or of a keyframer node that shows none (Object none).
TNode ObjectNode(std::string Name, const TModel& Model, std::optional<std::size_t> Object,
                 const std::vector<std::optional<std::size_t>>& MeshOfObject) {
    TNode Node = {std::move(Name), std::nullopt, nullptr, {}};
    if (Object) {
        Node.FMesh = MeshOfObject[*Object];
        Node.FFrame = &Model.FObjects[*Object].FLocalTransform;
    }
    return Node;
}

// Node 0 is the root; the keyframer's nodes follow in their order, then every object none of them
// shows.
std::vector<TNode> MakeNodes(const TModel& Model,
                             const std::vector<std::optional<std::size_t>>& MeshOfObject) {
    std::vector<TNode> Nodes(1);
    std::vector<bool> Shown(Model.FObjects.size(), false);
    for (const TModelNode& Node : Model.FNodes) {
        const std::size_t Parent = Node.FParent ? *Node.FParent + 1 : 0;
        Nodes[Parent].FChildren.push_back(Nodes.size());
        Nodes.push_back(ObjectNode(Node.FName, Model, Node.FObject, MeshOfObject));
        if (Node.FObject) {
            Shown[*Node.FObject] = true;
        }
    }
    for (std::size_t Object = 0; Object < Model.FObjects.size(); ++Object) {
        if (!Shown[Object]) {
            Nodes[0].FChildren.push_back(Nodes.size());
            Nodes.push_back(ObjectNode(Model.FObjects[Object].FName, Model, Object, MeshOfObject));
        }
    }
    return Nodes;
}

void WriteRoot(TJsonWriter& Json, const TModel& Model) {
    // -90 degrees about x: y' = z, z' = -y.
    const double Half = std::sqrt(0.5);
    Json.Key("rotation");
    Json.BeginArray();
    Json.Number(-Half);
    Json.Integer(0);
    Json.Integer(0);
    Json.Number(Half);
    Json.EndArray();
    if (Model.FMasterScale) {
        Json.Key("extras");
        Json.BeginObject();
        Json.Key("masterScale");
        Json.Number(*Model.FMasterScale);
        Json.EndObject();
    }
}

void WriteObjectNode(TJsonWriter& Json, const TNode& Node) {
    Json.Key("name");
    Json.String(Node.FName);
    if (Node.FMesh) {
        Json.Key("mesh");
        Json.Integer(*Node.FMesh);
    }
    if (Node.FFrame != nullptr && *Node.FFrame != kIdentityTransform) {
        Json.Key("extras");
        Json.BeginObject();
        Json.Key("localTransform");
        Json.BeginArray();
        for (const float Value : *Node.FFrame) {
            Json.Number(Value);
        }
        Json.EndArray();
        Json.EndObject();
    }
}

} // namespace

void WriteNodes(TJsonWriter& Json, const TModel& Model,
                const std::vector<std::optional<std::size_t>>& MeshOfObject) {
    Json.Key("scene");
    Json.Integer(0);
    Json.Key("scenes");
    Json.BeginArray();
    Json.BeginObject();
    Json.Key("nodes");
    Json.BeginArray();
    Json.Integer(0);
    Json.EndArray();
    Json.EndObject();
    Json.EndArray();

    const std::vector<TNode> Nodes = MakeNodes(Model, MeshOfObject);
    Json.Key("nodes");
    Json.BeginArray();
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        Json.BeginObject();
        if (i == 0) {
            WriteRoot(Json, Model);
        } else {
            WriteObjectNode(Json, Nodes[i]);
        }
        if (!Nodes[i].FChildren.empty()) {
            Json.Key("children");
            Json.BeginArray();
            for (const std::size_t Child : Nodes[i].FChildren) {
                Json.Integer(Child);
            }
            Json.EndArray();
        }
        Json.EndObject();
    }
    Json.EndArray();
}

} // namespace quorvin
