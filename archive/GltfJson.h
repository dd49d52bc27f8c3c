#pragma once

// A JSON text written front to back, as the glTF writer needs one: the caller opens and closes
// objects and arrays and names each member; the commas between items are placed here. Numbers
// are written in the fewest digits that read back as the same float or double; texts are UTF-8
// and come out escaped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin {

class TJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the object member whose value comes next.
    void Key(std::string_view Name);

    void String(std::string_view Utf8);
    void Bool(bool Value);
    void Integer(std::uint64_t Value);
    // Finite numbers only: JSON has no way to write the others.
    void Number(float Value);
    void Number(double Value);

    const std::string& Text() const { return FText; }

private:
    // A comma before every item of an object or array but its first.
    void BeginItem();

    std::string FText;
    // For each open object or array, whether it holds an item yet.
    std::vector<bool> FHasItems;
    bool FAfterKey = false;
};

} // namespace quorvin
