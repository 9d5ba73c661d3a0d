// Scrolling by time: speed × 24 px per second, a frame counted as at most
// 0.1 s, from the top again when started at the end, stopped at the end; a
// user's scroll becomes the position.
import { useEffect, useRef, type RefObject } from "react";

export const pixelsPerSpeed = 24;
const maxFrameSeconds = 0.1;
const endSlack = 2;

/** The position after one frame of `seconds` at `speed`. */
export const advance = (position: number, speed: number, seconds: number) =>
  position + speed * pixelsPerSpeed * Math.min(Math.max(seconds, 0), maxFrameSeconds);

export const atEnd = (element: HTMLElement) => element.scrollTop + element.clientHeight >= element.scrollHeight - endSlack;

export const progressOf = (element: HTMLElement) => {
  const range = element.scrollHeight - element.clientHeight;
  return range <= 0 ? 0 : Math.min(100, Math.round((element.scrollTop / range) * 100));
};

export function useTimeScroll(
  scroller: RefObject<HTMLElement | null>,
  playing: boolean,
  speed: number,
  onEnd: () => void,
  onProgress: (percent: number) => void = () => {},
): { reset: () => void } {
  const position = useRef(0);
  const callbacks = useRef({ onEnd, onProgress });
  callbacks.current = { onEnd, onProgress };

  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const adopt = () => {
      if (!playing || Math.abs(element.scrollTop - position.current) > endSlack) position.current = element.scrollTop;
      callbacks.current.onProgress(progressOf(element));
    };
    element.addEventListener("scroll", adopt);
    return () => element.removeEventListener("scroll", adopt);
  }, [scroller, playing]);

  useEffect(() => {
    const element = scroller.current;
    if (!playing || !element) return;
    if (atEnd(element)) element.scrollTop = 0;
    position.current = element.scrollTop;
    let last: number | null = null;
    let frame = requestAnimationFrame(function step(now) {
      const seconds = last === null ? 0 : (now - last) / 1000;
      last = now;
      position.current = advance(position.current, speed, seconds);
      element.scrollTop = position.current;
      callbacks.current.onProgress(progressOf(element));
      if (atEnd(element)) {
        callbacks.current.onEnd();
        return;
      }
      frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, [scroller, playing, speed]);

  return {
    reset: () => {
      position.current = 0;
      if (scroller.current) scroller.current.scrollTop = 0;
    },
  };
}
