import type { ChannelType, ServerTemplate, TemplateData } from './types';

type Def = [name: string, channels: [string, ChannelType][]];

function template(id: string, name: string, description: string, categories: Def[], loose: [string, ChannelType][] = []): ServerTemplate {
  const cats = categories.map(([n], i) => ({ id: `c${i}`, name: n, position: i }));
  const channels: TemplateData['channels'] = categories.flatMap(([, list], i) =>
    list.map(([n, type], position) => ({ id: `c${i}-${position}`, name: n, type, position, category_id: `c${i}` })),
  );
  loose.forEach(([n, type], position) => channels.push({ id: `l${position}`, name: n, type, position, category_id: null }));
  return { id, name, description, template_data: { categories: cats, channels, roles: [] } };
}

export const BUILT_IN_TEMPLATES: ServerTemplate[] = [
  template('__gaming__', 'Gaming', 'Serveur pour jouer ensemble', [
    ['Texte', [['général', 'text'], ['stratégie', 'text'], ['recrutement', 'text']]],
    ['Vocal', [['Gaming', 'voice'], ['AFK', 'voice']]],
  ]),
  template(
    '__community__',
    'Communauté',
    'Serveur communautaire ouvert',
    [
      ['Info', [['accueil', 'text'], ['règles', 'text']]],
      ['Discussion', [['général', 'text'], ['événements', 'text']]],
    ],
    [['Salon principal', 'voice']],
  ),
  template('__study__', 'Étude', "Groupe de révision et d'entraide", [
    ['Texte', [['général', 'text'], ['ressources', 'text'], ['entraide', 'text']]],
    ['Vocal', [['Révisions ensemble', 'voice']]],
  ]),
  template('__team__', 'Team', 'Espace de travail collaboratif', [
    ['Général', [['annonces', 'announcement'], ['général', 'text'], ['tâches', 'text']]],
    ['Vocal', [['Standup', 'voice']]],
  ]),
];

export interface QuickTemplate {
  id: string;
  icon: string;
  name: string;
  description: string;
  channels: { name: string; type: ChannelType }[];
}

const q = (id: string, icon: string, name: string, description: string, channels: [string, ChannelType][]): QuickTemplate => ({
  id,
  icon,
  name,
  description,
  channels: channels.map(([n, type]) => ({ name: n, type })),
});

export const QUICK_TEMPLATES: QuickTemplate[] = [
  q('gaming', '🎮', 'Gaming', 'Serveur pour jouer ensemble', [
    ['général', 'text'],
    ['annonces', 'announcement'],
    ['recherche-équipe', 'text'],
    ['stratégie', 'text'],
    ['Voice', 'voice'],
    ['Gaming', 'voice'],
  ]),
  q('community', '🌍', 'Communauté', 'Serveur communautaire ouvert', [
    ['accueil', 'text'],
    ['annonces', 'announcement'],
    ['général', 'text'],
    ['aide', 'text'],
    ['Vocal général', 'voice'],
  ]),
  q('devteam', '💻', 'Dev Team', 'Espace de travail pour développeurs', [
    ['général', 'text'],
    ['projets', 'text'],
    ['code-review', 'text'],
    ['bugs', 'text'],
    ['standup', 'text'],
    ['Dev call', 'voice'],
  ]),
  q('music', '🎵', 'Musique', 'Partagez vos coups de cœur musicaux', [
    ['découvertes', 'text'],
    ['playlists', 'text'],
    ['concerts', 'text'],
    ['Écoute ensemble', 'voice'],
  ]),
  q('education', '📚', 'Éducation', 'Apprendre et progresser ensemble', [
    ['annonces', 'announcement'],
    ['ressources', 'text'],
    ['questions', 'text'],
    ['projets', 'text'],
    ['Étude', 'voice'],
  ]),
];
