/** A panel tab that could not load, with what the user probably lacks. */
export function PermissionHint({ text }: { text: string }) {
  return (
    <div className="qn-admin-failure" role="alert">
      <p>{text}</p>
      <small>Vérifiez que vous avez la permission Gérer le serveur.</small>
    </div>
  );
}
