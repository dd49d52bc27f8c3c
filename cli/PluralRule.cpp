/*
 * Evaluates a C-like expression of n in unsigned 64-bit numbers, straight from its text and
 * without building a tree. TPluralRule keeps the text, and a fresh TEvaluation walks it for each
 * count: one method for each level of precedence, from Conditional down to Unary, all moving the
 * same position FAt. The path through the text does not depend on the values, for operands that C
 * would skip are read and computed too. One trial run in the constructor therefore checks the
 * syntax for every later count.
 */
#include "cli/PluralRule.h"

#include <cctype>
#include <stdexcept>

namespace quorvin {

namespace {

// Reads the expression by recursive descent, with C's precedence, and computes it on the way.
class TEvaluation {
public:
    TEvaluation(std::string_view Text, std::uint64_t N) : FText(Text), FN(N) {}

    std::uint64_t Whole() {
        const std::uint64_t Value = Conditional();
        SkipSpace();
        // Text left over, such as the second n of "n n", means that the whole is no expression.
        if (FAt != FText.size()) {
            Fail();
        }
        return Value;
    }

private:
    [[noreturn]] void Fail() const {
        throw std::invalid_argument("not a plural rule: " + std::string(FText));
    }

    void SkipSpace() {
        while (FAt < FText.size() && std::isspace(static_cast<unsigned char>(FText[FAt]))) {
            ++FAt;
        }
    }

    // Steps over Token if it comes next after any blanks, and says whether it did. On false only
    // blanks have been passed, so callers can try one token after another.
    bool Take(std::string_view Token) {
        SkipSpace();
        if (FText.substr(FAt, Token.size()) != Token) {
            return false;
        }
        // "<" is not the start of "<=", nor "!" of "!=".
        if (Token.size() == 1 && FAt + 1 < FText.size() && FText[FAt + 1] == '=' &&
            (Token == "<" || Token == ">" || Token == "!")) {
            return false;
        }
        FAt += Token.size();
        return true;
    }

    std::uint64_t Conditional() {
        const std::uint64_t Condition = Or();
        if (!Take("?")) {
            return Condition;
        }
        const std::uint64_t IfTrue = Conditional();
        if (!Take(":")) {
            Fail();
        }
        // Recursing here groups nested choices to the right, as in C: "a ? 0 : b ? 1 : 2" is "a ?
        // 0 : (b ? 1 : 2)".
        const std::uint64_t IfFalse = Conditional();
        // With "n%10==1 && n%100!=11 ? 0 : 1", 21 makes both tests 1 and gives 0; 11 fails the
        // second and gives 1.
        return Condition != 0 ? IfTrue : IfFalse;
    }

    std::uint64_t Or() {
        std::uint64_t Value = And();
        while (Take("||")) {
            // Read into a variable first: inside the test below, C++'s own || would skip the call
            // once Value is not 0 and leave the operand unread.
            const std::uint64_t Right = And();
            Value = (Value != 0 || Right != 0) ? 1 : 0;
        }
        return Value;
    }

    std::uint64_t And() {
        std::uint64_t Value = Equality();
        while (Take("&&")) {
            const std::uint64_t Right = Equality();
            Value = (Value != 0 && Right != 0) ? 1 : 0;
        }
        return Value;
    }

    std::uint64_t Equality() {
        std::uint64_t Value = Relation();
        for (;;) {
            if (Take("==")) {
                Value = Value == Relation() ? 1 : 0;
            } else if (Take("!=")) {
                Value = Value != Relation() ? 1 : 0;
            } else {
                return Value;
            }
        }
    }

    std::uint64_t Relation() {
        std::uint64_t Value = Sum();
        for (;;) {
            if (Take("<=")) {
                Value = Value <= Sum() ? 1 : 0;
            } else if (Take(">=")) {
                Value = Value >= Sum() ? 1 : 0;
            } else if (Take("<")) {
                Value = Value < Sum() ? 1 : 0;
            } else if (Take(">")) {
                Value = Value > Sum() ? 1 : 0;
            } else {
                return Value;
            }
        }
    }

    std::uint64_t Sum() {
        std::uint64_t Value = Product();
        for (;;) {
            if (Take("+")) {
                Value += Product();
            } else if (Take("-")) {
                // Unsigned, so a result below zero wraps: n - 2 for n = 1 is the largest 64-bit
                // number, not -1.
                Value -= Product();
            } else {
                return Value;
            }
        }
    }

    std::uint64_t Product() {
        std::uint64_t Value = Unary();
        for (;;) {
            if (Take("*")) {
                Value *= Unary();
            } else if (Take("/")) {
                const std::uint64_t Divisor = Unary();
                // A zero divisor can turn up in a branch that is not chosen, as in "n ? 10 / n :
                // 0" for n = 0, so it yields 0 rather than a fault.
                Value = Divisor == 0 ? 0 : Value / Divisor;
            } else if (Take("%")) {
                const std::uint64_t Divisor = Unary();
                Value = Divisor == 0 ? 0 : Value % Divisor;
            } else {
                return Value;
            }
        }
    }

    std::uint64_t Unary() {
        if (Take("!")) {
            return Unary() == 0 ? 1 : 0;
        }
        if (Take("(")) {
            const std::uint64_t Value = Conditional();
            if (!Take(")")) {
                Fail();
            }
            return Value;
        }
        if (Take("n")) {
            return FN;
        }
        SkipSpace();
        // A number is the last thing an operand can be, so an empty expression or a missing
        // operand fails here.
        if (FAt == FText.size() || !std::isdigit(static_cast<unsigned char>(FText[FAt]))) {
            Fail();
        }
        std::uint64_t Value = 0;
        while (FAt < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FAt]))) {
            Value = Value * 10 + static_cast<std::uint64_t>(FText[FAt++] - '0');
        }
        return Value;
    }

    std::string_view FText;
    std::uint64_t FN;
    std::size_t FAt = 0;
};

} // namespace

TPluralRule::TPluralRule(std::string_view Expression) : FExpression(Expression) {
    // Run only for the exception it may throw; the value for n = 0 is dropped.
    TEvaluation(FExpression, 0).Whole();
}

// The index is not held to the number of forms a catalogue has; TranslatePlural copes with one
// that is too large.
std::uint64_t TPluralRule::FormFor(std::uint64_t N) const {
    return TEvaluation(FExpression, N).Whole();
}

} // namespace quorvin
