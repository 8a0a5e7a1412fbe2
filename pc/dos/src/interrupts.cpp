#include "pc/dos/interrupts.h"

namespace pc::dos {

InterruptVector MakeVector(InterruptHandler handler) {
  return std::make_shared<const InterruptHandler>(std::move(handler));
}

}  // namespace pc::dos
