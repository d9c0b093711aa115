/*
 * Merges another change set's machine, reception, client and exit ids into this one.
 */
#include "shell/Changes.h"

namespace zud::shell {

void Changes::merge(const Changes &o) {
    machines += o.machines;
    receptions += o.receptions;
    clients += o.clients;
    exits += o.exits;
}

} // namespace zud::shell
