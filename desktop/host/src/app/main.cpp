#include "app/run.hpp"

int main() { return qn::run(); }
