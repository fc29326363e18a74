#pragma once

#include <string>

namespace zandrel {

// One assignment: its id, its text (a localisation id), its difficulty and
// the count that completes it, with the count run up so far.
class AssignmentData {
public:
    AssignmentData(int id, std::string description, int difficulty, double requiredCount = 0)
        : id(id), description(std::move(description)), difficulty(difficulty), _baseReq(requiredCount) {}

    // Adds to the running count; true once it has reached the required count
    // (so an assignment that needs no count is completed by any report).
    bool fulfilRequirement(double n) {
        _reqCount += n;
        return _reqCount >= _baseReq;
    }
    void resetRequirementCount() { _reqCount = 0; }
    // Back to a count read before (a report whose action was not stored).
    void restoreRequirementCount(double n) { _reqCount = n; }

    double requirementCount() const { return _reqCount; }
    double requiredCount() const { return _baseReq; }

    int id;
    std::string description;
    int difficulty;

private:
    double _reqCount = 0;
    double _baseReq;
};

}  // namespace zandrel
