import { describe, expect, it } from "vitest";
import type { InterviewPlan } from "../../../foundation/client/records";
import { duplicatePlan, listedPlans, saveBlocker, toggledPreparation, withProfile } from "./plans";

const plan = (id: string, profileId: string, scheduledAt: number | null) =>
  ({ id, profileId, scheduledAt, title: "Interview", position: "", status: "scheduled", followUp: "x", createdAt: 5, updatedAt: 6 }) as InterviewPlan;

describe("the plan list", () => {
  it("shows the active profile's plans soonest first with unscheduled ones last", () => {
    const plans = [plan("a", "p1", null), plan("b", "p1", 300), plan("c", "p2", 100), plan("d", "p1", 200)];
    expect(listedPlans(plans, "p1").map((p) => p.id)).toEqual(["d", "b", "a"]);
    expect(listedPlans(plans, null).map((p) => p.id)).toEqual(["c", "d", "b", "a"]);
  });

  it("duplicates a plan as a fresh unscheduled draft", () => {
    const copy = duplicatePlan(plan("a", "p1", 300), "id-ID");
    expect(copy).toMatchObject({ title: "Interview | salinan", status: "draft", scheduledAt: null, followUp: "", createdAt: 0, updatedAt: 0 });
    expect(copy.id).not.toBe("a");
    expect(duplicatePlan(plan("a", "p1", 300), "en-US").title).toBe("Interview | copy");
  });

  it("fills an empty role from the chosen profile and always drops the script", () => {
    expect(withProfile(plan("a", "", null), "p1", "Engineer")).toEqual({ profileId: "p1", introductionScriptId: null, position: "Engineer" });
    expect(withProfile({ ...plan("a", "", null), position: "Lead" }, "p1", "Engineer")).toEqual({ profileId: "p1", introductionScriptId: null });
  });

  it.each([
    ["no profile", { profileId: " " }, {}, "Pilih profil dahulu."],
    ["no title", { profileId: "p1", title: "" }, {}, "Isi judul rencana dahulu."],
    ["no role", { profileId: "p1", position: " " }, {}, "Isi posisi yang dilamar dahulu."],
    ["a running session", { profileId: "p1" }, { session: true }, "Akhiri sesi sebelum menyimpan perubahan. Draft tetap tersedia."],
    ["outside the desktop program", { profileId: "p1" }, { desktop: false }, "Simpan rencana dari aplikasi desktop."],
    ["nothing missing", { profileId: "p1" }, {}, null],
  ] as const)("names why a plan with %s cannot be saved", (_, patch, state, reason) => {
    const complete = { ...plan("a", "p1", null), position: "Engineer", ...patch };
    expect(saveBlocker(complete, { session: false, desktop: true, ...state })).toBe(reason);
  });

  it("keeps ticked checklist items in the order they were ticked", () => {
    const ticked = toggledPreparation(toggledPreparation([] as string[], "audio", true), "profile", true);
    expect(ticked).toEqual(["audio", "profile"]);
    expect(toggledPreparation(ticked, "audio", false)).toEqual(["profile"]);
  });
});
