#pragma once
// The model sequences of the loaded sport. The sport manager fills it; the playbook scene keeps it
// for as long as the play, since waypoints point at its sequences.

#include "play/ModelSequence.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kelv {

class ModelSequenceManager {
public:
    std::vector<std::unique_ptr<ModelSequence>> mSequences;

    std::vector<std::unique_ptr<ModelSequence>>& Sequences() { return mSequences; }
    // The first sequence whose name equals `name` exactly; none for a blank name or no match.
    // Valid while the manager keeps the sequence.
    ModelSequence* GetModelSequenceByName(std::string_view name) const;
};

}  // namespace kelv
