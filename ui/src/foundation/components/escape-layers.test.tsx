import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { useEscapeLayer, type LayerRank } from "./escape-layers";

afterEach(cleanup);

function Layer({ rank, name, log }: { rank: LayerRank; name: string; log: string[] }) {
  useEscapeLayer(true, rank, () => log.push(name));
  return null;
}

it("gives Escape to the topmost open layer only: a modal over a popover over the coach", () => {
  const log: string[] = [];
  const view = render(
    <>
      <Layer rank="popover" name="select list" log={log} />
      <Layer rank="modal" name="dialog" log={log} />
      <Layer rank="coach" name="coach" log={log} />
    </>,
  );
  const escape = () => fireEvent.keyDown(window, { key: "Escape" });
  escape();
  view.rerender(
    <>
      <Layer rank="popover" name="select list" log={log} />
      <Layer rank="coach" name="coach" log={log} />
    </>,
  );
  escape();
  view.rerender(<Layer rank="coach" name="coach" log={log} />);
  escape();
  view.unmount();
  escape();
  expect(log).toEqual(["dialog", "select list", "coach"]);
});
