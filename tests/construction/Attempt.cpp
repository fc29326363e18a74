// One way of making a process-wide object, chosen by ATTEMPT. Only the
// control (0) may compile: each other attempt would make a second instance
// beside the one its class makes itself.
#include <memory>

#include HEADER

void attempt() {
#if ATTEMPT == 0
    (void)&TYPE::MAKER;
#elif ATTEMPT == 1
    TYPE second{{}};
#elif ATTEMPT == 2
    TYPE second{TYPE::Enforcer{}};
#elif ATTEMPT == 3
    auto second = std::make_shared<TYPE>(zandrel::ConstructionTag<TYPE>{});
#endif
}
