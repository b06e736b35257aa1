import { usePageTitle } from './usePageTitle';

/** Stand-in for a page whose screens are not built yet: its route and title already work. */
export function EmptyPage({ title }: { title: string }) {
  usePageTitle(title);
  return <section className="qn-empty-page" aria-label={title} />;
}
