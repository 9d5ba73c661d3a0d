// A loopback HTTPS update site serving one release signed with the build's test
// key, and a certificate for 127.0.0.1 that the host is told to trust. The
// installer trickles out in twenty pieces, so a progress bar can be seen rising.
import { execFileSync } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";

export async function startUpdateSite(keysFolder, { version = "0.2.52", notes = "Perbaikan kecil dan pembaruan keamanan." } = {}) {
  const installer = `Parlune_${version}_x64-setup.exe`;
  const site = mkdtempSync(path.join(tmpdir(), "parlune-update-site-"));
  execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path.join(site, "key.pem"), "-out",
    path.join(site, "cert.pem"), "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"], { stdio: "ignore" });
  const bytes = randomBytes(600000);
  writeFileSync(path.join(site, installer), bytes);
  execFileSync("minisign", ["-S", "-s", path.join(path.resolve(keysFolder), "test.key"), "-m", path.join(site, installer),
    "-t", `timestamp:1\tfile:${installer}\tversion:${version}`], { stdio: "ignore" });
  const signature = readFileSync(path.join(site, `${installer}.minisig`)).toString("base64");

  let origin = "";
  const server = createServer({ key: readFileSync(path.join(site, "key.pem")), cert: readFileSync(path.join(site, "cert.pem")) },
    (req, res) => {
      if (req.url === "/updates/latest.json") {
        res.writeHead(200, { "content-type": "application/json" });
        res.end(JSON.stringify({
          version, notes,
          platforms: { "windows-x86_64": { url: `${origin}/downloads/${version}/${installer}`, signature } },
          download: { sha256: createHash("sha256").update(bytes).digest("hex"), size: bytes.length },
        }));
      } else if (req.url === `/downloads/${version}/${installer}`) {
        res.writeHead(200, { "content-type": "application/octet-stream", "content-length": bytes.length });
        const piece = bytes.length / 20;
        let sent = 0;
        const timer = setInterval(() => {
          res.write(bytes.subarray(sent, sent + piece));
          sent += piece;
          if (sent >= bytes.length) {
            clearInterval(timer);
            res.end();
          }
        }, 150);
        res.on("close", () => clearInterval(timer));
      } else {
        res.writeHead(404).end();
      }
    });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `https://127.0.0.1:${server.address().port}`;
  return {
    origin,
    version,
    installer,
    bytes,
    /** The host's environment that points its update check here. */
    env: { PARLUNE_TEST_UPDATE_ORIGIN: origin, PARLUNE_TEST_UPDATE_CA: path.join(site, "cert.pem") },
    close() {
      server.closeAllConnections?.();
      server.close();
      rmSync(site, { recursive: true, force: true });
    },
  };
}
