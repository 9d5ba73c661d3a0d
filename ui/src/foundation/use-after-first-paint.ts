// False until the frame after the component's first paint: parts the first
// screen does not show (dialogs, the guide's coach, banners) mount then, so
// they do not hold up that screen. A hidden page paints no frames, so a
// second's wait stands in for them there.
import { useEffect, useState } from "react";

const hiddenPageWaitMs = 1000;

export function useAfterFirstPaint(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    const done = () => setPainted(true);
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(done);
    });
    const timer = setTimeout(done, hiddenPageWaitMs);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  return painted;
}
