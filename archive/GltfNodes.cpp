/*
 * Turns the model's hierarchy into a flat list of nodes, then writes the scene and that list as
 * members of the JSON object the caller has open. The list is complete before any node is written,
 * because a node names its children by their positions in it, and these may lie further on.
 * Positions in the list are the node indices in the file, so the writing loop must keep its order.
 */
#include "archive/GltfNodes.h"

#include <cmath>

namespace quorvin {

namespace {

struct TNode {
    std::string FName;
    // The object it shows, if any.
    std::optional<std::size_t> FObject;
    std::vector<std::size_t> FChildren;
};

// Node 0 is the root; the keyframer's nodes follow in their order, then every object none of them
// shows.
std::vector<TNode> MakeNodes(const TModel& Model, const TStopCheck& Between) {
    std::vector<TNode> Nodes(1);
    std::vector<bool> Shown(Model.FObjects.size(), false);
    for (const TModelNode& Node : Model.FNodes) {
        Between();
        // The root at 0 moves each model node up by one: parent 0 of the model is Nodes[1]. A
        // parent must come before its children in FNodes, for its entry is used here at once. The
        // size of the list before the push is the index the new node is about to get.
        const std::size_t Parent = Node.FParent ? *Node.FParent + 1 : 0;
        Nodes[Parent].FChildren.push_back(Nodes.size());
        Nodes.push_back({Node.FName, Node.FObject, {}});
        if (Node.FObject) {
            Shown[*Node.FObject] = true;
        }
    }
    for (std::size_t Object = 0; Object < Model.FObjects.size(); ++Object) {
        Between();
        if (!Shown[Object]) {
            // Without this an object that the hierarchy leaves out would have a mesh in the file
            // but no node to show it.
            Nodes[0].FChildren.push_back(Nodes.size());
            Nodes.push_back({Model.FObjects[Object].FName, Object, {}});
        }
    }
    return Nodes;
}

void WriteRoot(TJsonWriter& Json, const TModel& Model) {
    // -90 degrees about x: y' = z, z' = -y.
    const double Half = std::sqrt(0.5);
    // A quaternion in the order x, y, z, w: sin(-45°) = -0.7071 and cos(-45°) = 0.7071, half the
    // angle of the turn. The point (0, 0, 1) comes out as (0, 1, 0).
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

void WriteObjectNode(TJsonWriter& Json, const TNode& Node, const TModel& Model,
                     const std::vector<std::optional<std::size_t>>& MeshOfObject) {
    Json.Key("name");
    Json.String(Node.FName);
    if (!Node.FObject) {
        return;
    }
    // An object without faces still gets its node, with a name and perhaps a frame, so that the
    // indices and the children below it hold.
    if (const auto Mesh = MeshOfObject[*Node.FObject]) {
        Json.Key("mesh");
        Json.Integer(*Mesh);
    }
    const TLocalTransform& Frame = Model.FObjects[*Node.FObject].FLocalTransform;
    if (Frame != kIdentityTransform) {
        Json.Key("extras");
        Json.BeginObject();
        Json.Key("localTransform");
        Json.BeginArray();
        for (const float Value : Frame) {
            Json.Number(Value);
        }
        Json.EndArray();
        Json.EndObject();
    }
}

} // namespace

void WriteNodes(TJsonWriter& Json, const TModel& Model,
                const std::vector<std::optional<std::size_t>>& MeshOfObject,
                const TStopCheck& Between) {
    Json.Key("scene");
    Json.Integer(0);
    Json.Key("scenes");
    Json.BeginArray();
    Json.BeginObject();
    Json.Key("nodes");
    Json.BeginArray();
    // The scene lists the root alone; the other nodes are reached through its children.
    Json.Integer(0);
    Json.EndArray();
    Json.EndObject();
    Json.EndArray();

    const std::vector<TNode> Nodes = MakeNodes(Model, Between);
    Json.Key("nodes");
    Json.BeginArray();
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        Between();
        Json.BeginObject();
        if (i == 0) {
            WriteRoot(Json, Model);
        } else {
            WriteObjectNode(Json, Nodes[i], Model, MeshOfObject);
        }
        // glTF does not allow an empty list of children, so a leaf has no such member.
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
