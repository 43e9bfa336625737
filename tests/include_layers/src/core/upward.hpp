// An include across the layers in the <...> form: tools/check-includes.sh refuses it.

#include <vector>

#include <loop/session.hpp>
