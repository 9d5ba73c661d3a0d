// The support tab: the account's tickets, a new-ticket form, and the shown
// ticket's conversation with reply and cancel. Outside text (subjects,
// messages, contacts) is rendered as text only. Rebuilt for each account.
import { Check, Copy, LoaderCircle, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { supportCancel, supportCreate, supportDetail, supportReply } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";
import { account, loadAccount } from "../../foundation/stores/account";
import { useBusyAction } from "../../foundation/use-busy-action";
import { countChars, maxBodyChars, validContact, validSubject } from "./contact";
import "./support.css";
import type { SupportDetail, SupportTicket } from "../../foundation/client/records";
import { isOpenTicket, loadSupport, selectSupportTicket, support } from "./support-store";
import { Notice } from "../../foundation/controls/notice/Notice";

export const detailPollMs = 15_000;

const statusLabels: Record<string, string> = {
  waiting: "Menunggu giliran",
  active: "Sedang ditangani",
  awaiting_user: "Menunggu balasan Anda",
  resolved: "Selesai",
  cancelled: "Dibatalkan",
};
const categories = [
  { key: "app", label: "Aplikasi" },
  { key: "account", label: "Akun" },
  { key: "audio", label: "Audio / transkripsi" },
];

export function SupportTab() {
  const owner = useStore(account, (s) => (s.status?.signedIn ? s.status.email || "account" : ""));
  return owner ? <SignedInSupport key={owner} owner={owner} /> : <SignedOutSupport />;
}

function SignedOutSupport() {
  const t = useTranslator();
  return (
    <section className="support-tab">
      <h2>{t("Bantuan CS")}</h2>
      <p className="setting-hint">{t("Masuk untuk mengirim tiket dan menyimpan percakapannya.")}</p>
      <button type="button" className="button button-primary" onClick={() => setActiveSettingsTab("account")}>{t("Masuk")}</button>
    </section>
  );
}

interface TicketForm {
  subject: string;
  body: string;
  category: string;
  contact: string;
  contactConsent: boolean;
}
const emptyForm: TicketForm = { subject: "", body: "", category: "app", contact: "", contactConsent: false };

/** Whether "Kirim tiket" may send: every field within its rule, consent given for a contact. */
export function canSendTicket(form: TicketForm): boolean {
  return (
    validSubject(form.subject) &&
    form.body.trim() !== "" &&
    countChars(form.body) <= maxBodyChars &&
    validContact(form.contact) &&
    (form.contact === "" || form.contactConsent)
  );
}

function SignedInSupport({ owner }: { owner: string }) {
  const t = useTranslator();
  const { locale } = useLocale();
  const { tickets, selectedTicketId } = useStore(support, (s) => s);
  const [localId, setLocalId] = useState<string | null>(null);
  const [detail, setDetail] = useState<SupportDetail | null>(null);
  const [composing, setComposing] = useState(false);
  const [form, setForm] = useState<TicketForm>(emptyForm);
  const [reply, setReply] = useState("");
  const { busy, error, setError, run } = useBusyAction();
  const [copied, setCopied] = useState<string | null>(null);
  const [confirmCancel, setConfirmCancel] = useState(false);
  const createId = useRef<string | null>(null);
  const replyId = useRef<string | null>(null);
  const polling = useRef(false);

  const shownId = selectedTicketId ?? localId;
  const showForm = composing && !selectedTicketId;
  const inside = insideDesktop();

  useEffect(() => {
    if (inside) loadAccount().catch(() => {});
  }, [inside]);

  const fetchDetail = useCallback(async (id: string, quiet: boolean) => {
    try {
      const answer = await supportDetail(id);
      setDetail(answer);
      if (!quiet) setError("");
    } catch (e) {
      if (!quiet) setError(scrubbedErrorText(e));
    }
  }, []);

  useEffect(() => {
    setDetail(null);
    if (shownId && inside) void fetchDetail(shownId, false);
  }, [shownId, owner, inside, fetchDetail]);

  useEffect(() => {
    if (!shownId || !inside) return;
    const timer = window.setInterval(() => {
      if (document.visibilityState === "hidden" || polling.current) return;
      polling.current = true;
      void fetchDetail(shownId, true).finally(() => {
        polling.current = false;
      });
    }, detailPollMs);
    return () => window.clearInterval(timer);
  }, [shownId, inside, fetchDetail]);

  const reloadList = () => loadSupport(owner).catch(() => {});

  const refresh = () => run(async () => {
    await loadSupport(owner);
    if (shownId) await fetchDetail(shownId, false);
  });

  function choose(ticket: SupportTicket): void {
    selectSupportTicket(null);
    setLocalId(ticket.id);
    setComposing(false);
    setReply("");
    setConfirmCancel(false);
    replyId.current = null;
  }

  function newTicket(): void {
    selectSupportTicket(null);
    setLocalId(null);
    setComposing(true);
    setError("");
    createId.current = null;
  }

  const send = () => run(async () => {
    createId.current ??= crypto.randomUUID();
    const created = await supportCreate({ requestId: createId.current, ...form });
    setLocalId(created.ticket.id);
    setDetail(created);
    setComposing(false);
    setForm((f) => ({ ...emptyForm, category: f.category }));
    createId.current = null;
    selectSupportTicket(null);
    void reloadList();
  });

  async function sendReply(): Promise<void> {
    if (!shownId) return;
    await run(async () => {
      replyId.current ??= crypto.randomUUID();
      setDetail(await supportReply(shownId, replyId.current, reply));
      setReply("");
      replyId.current = null;
      void reloadList();
    });
  }

  const cancel = (ticket: SupportTicket) => {
    setConfirmCancel(false);
    return run(async () => {
      setDetail(await supportCancel(ticket.id, ticket.revision));
      void reloadList();
    });
  };

  async function copy(number: string): Promise<void> {
    try {
      await navigator.clipboard.writeText(number);
      setCopied(number);
      window.setTimeout(() => setCopied((c) => (c === number ? null : c)), 2000);
    } catch {
      setError(t("Tidak bisa menyalin nomor."));
    }
  }

  const label = (status: string) => (statusLabels[status] ? t(statusLabels[status]) : status);
  const shown = detail && detail.ticket.id === shownId ? detail : null;
  const contactValid = validContact(form.contact);

  return (
    <section className="support-tab">
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      <div className="support-toolbar">
        <h2>{t("Tiket saya")}</h2>
        <button type="button" className="button button-quiet" aria-label={t("Muat ulang tiket")} title={t("Muat ulang tiket")} disabled={busy} onClick={() => void refresh()}>
          <RefreshCw size={16} className={busy ? "spin" : undefined} aria-hidden="true" />
        </button>
        <button type="button" className="button button-primary" onClick={newTicket}>{t("Buat tiket")}</button>
      </div>
      <div className="support-columns">
        <div role="group" aria-label={t("Daftar tiket Anda")} className="support-list">
          {tickets.length === 0 && <p className="setting-hint">{t("Belum ada tiket.")}</p>}
          {tickets.map((ticket) => (
            <button key={ticket.id} type="button" className="support-entry" aria-pressed={ticket.id === shownId} onClick={() => choose(ticket)}>
              <span className="support-entry-head">{ticket.number} · {label(ticket.status)}</span>
              <span className="support-entry-subject">{ticket.subject}</span>
              <span className="setting-hint">
                {ticket.queuePosition !== null ? `${t("Antrean")} #${ticket.queuePosition}` : new Date(ticket.updatedAt).toLocaleDateString(locale)}
                {ticket.unread > 0 && ` | ${ticket.unread} ${t("pesan baru")}`}
              </span>
            </button>
          ))}
        </div>
        <div className="support-pane">
          {showForm ? (
            <form className="support-form" onSubmit={(e) => { e.preventDefault(); void send(); }}>
              <h3>{t("Kirim kendala")}</h3>
              <label>{t("Kategori")}
                <select value={form.category} onChange={(e) => setForm({ ...form, category: e.target.value })}>
                  {categories.map((c) => <option key={c.key} value={c.key}>{t(c.label)}</option>)}
                </select>
              </label>
              <label>{t("Judul")}
                <input required value={form.subject} onChange={(e) => setForm({ ...form, subject: e.target.value })} />
              </label>
              <label>{t("Pesan")}
                <textarea required rows={5} value={form.body} onChange={(e) => setForm({ ...form, body: e.target.value })} />
              </label>
              <label>{t("Email atau nomor HP untuk dihubungi (opsional)")}
                <input value={form.contact} placeholder={t("Email atau +62…")} aria-invalid={!contactValid}
                  onChange={(e) => setForm({ ...form, contact: e.target.value, contactConsent: e.target.value === "" ? false : form.contactConsent })} />
              </label>
              {!contactValid && <p className="field-error">{t("Masukkan email atau nomor HP yang valid.")}</p>}
              {form.contact !== "" && (
                <label className="consent-check">
                  <input type="checkbox" required checked={form.contactConsent} onChange={(e) => setForm({ ...form, contactConsent: e.target.checked })} />
                  {t("Saya setuju dihubungi melalui kontak ini untuk tindak lanjut tiket.")}
                </label>
              )}
              <p className="setting-hint">{t("Tim CS Parlune menerima pesan dan kontak Anda. Jangan kirim kata sandi, kunci API, atau data sensitif lain. Tiket yang ditutup disimpan 90 hari.")}</p>
              <button type="submit" className="button button-primary" disabled={busy || !inside || !canSendTicket(form)}>
                {busy && <LoaderCircle size={14} className="spin" aria-hidden="true" />} {t("Kirim tiket")}
              </button>
            </form>
          ) : shownId ? (
            shown ? (
              <article className="support-ticket">
                <header>
                  <h3>{shown.ticket.number} · {shown.ticket.subject}</h3>
                  <span className="status-pill">{label(shown.ticket.status)}</span>
                  {shown.ticket.queuePosition !== null && <span className="setting-hint"> {t("Posisi antrean")} #{shown.ticket.queuePosition}</span>}
                  <button type="button" className="button button-quiet" aria-label={t("Salin nomor tiket")} title={t("Salin nomor tiket")} onClick={() => void copy(shown.ticket.number)}>
                    {copied === shown.ticket.number ? <Check size={14} aria-hidden="true" /> : <Copy size={14} aria-hidden="true" />}
                  </button>
                </header>
                {shown.ticket.contact && <p className="setting-hint">{t("Kontak tindak lanjut")}: {shown.ticket.contact}</p>}
                <ol className="support-conversation" aria-label={t("Percakapan tiket")}>
                  {shown.messages.map((m) => (
                    <li key={m.id} className={m.author === "admin" ? "from-admin" : "from-user"}>
                      <strong>{m.author === "admin" ? "Parlune CS" : t("Anda")}</strong>{" "}
                      <time className="setting-hint">{new Date(m.createdAt).toLocaleString(locale)}</time>
                      <p>{m.event ? (statusLabels[m.event] ? t(statusLabels[m.event]) : m.body) : m.body}</p>
                    </li>
                  ))}
                </ol>
                {isOpenTicket(shown.ticket) && (
                  <div className="support-reply">
                    <label>{t("Balasan Anda")}
                      <textarea required rows={3} value={reply} onChange={(e) => setReply(e.target.value)} />
                    </label>
                    {confirmCancel ? (
                      <div className="support-confirm" role="group">
                        <span>{t("Batalkan tiket ini?")}</span>
                        <button type="button" className="button button-danger" disabled={busy} onClick={() => void cancel(shown.ticket)}>{t("Ya, batalkan")}</button>
                        <button type="button" className="button button-secondary" onClick={() => setConfirmCancel(false)}>{pick(locale, "Kembali", "Keep open")}</button>
                      </div>
                    ) : (
                      <div className="modal-actions">
                        <button type="button" className="button button-secondary" disabled={busy} onClick={() => setConfirmCancel(true)}>{t("Batalkan tiket")}</button>
                        <button type="button" className="button button-primary" disabled={busy || reply.trim() === "" || countChars(reply) > maxBodyChars} onClick={() => void sendReply()}>
                          {t("Kirim balasan")}
                        </button>
                      </div>
                    )}
                  </div>
                )}
              </article>
            ) : (
              <p className="setting-hint">{t("Memuat tiket…")}</p>
            )
          ) : (
            <p className="setting-hint">{t("Pilih tiket atau buat yang baru.")}</p>
          )}
        </div>
      </div>
    </section>
  );
}

