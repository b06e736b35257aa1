export function App() {
  return (
    <main className="qn-boot">
      <img src="/icon.svg" alt="" width={96} height={96} />
      <h1>Quillnest</h1>
      <p>Version {__APP_VERSION__}</p>
    </main>
  );
}
